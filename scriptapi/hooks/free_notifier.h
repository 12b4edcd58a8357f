#pragma once
// The shared free notifier: subscribed components report their destruction to
// GComponentFreedHook (nothing happens when it is not installed).

#include "platform/component/component.h"

class TQvFreeNotifier : public TComponent {
  QV_OBJECT(TQvFreeNotifier)
  explicit TQvFreeNotifier(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

protected:
  void Notification(TComponent* AComponent, TOperation operation) override;
};

class TQuorvelRttiBridge {
public:
  // Subscribes the component to the shared notifier (made on first use); null is ignored.
  static void RegisterForFreeNotification(TComponent* component);
  // Frees the shared notifier (program end, tests).
  static void FreeSharedNotifier();
};
