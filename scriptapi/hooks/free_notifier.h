#pragma once
// The shared free notifier: subscribed components report their destruction to
// GComponentFreedHook (nothing happens when it is not installed).

#include "platform/component/component.h"
#include "scriptapi/hooks/rtti_bridge.h"

class TQvFreeNotifier : public TComponent {
  QV_OBJECT(TQvFreeNotifier)
  explicit TQvFreeNotifier(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

protected:
  void Notification(TComponent* AComponent, TOperation operation) override;
};
