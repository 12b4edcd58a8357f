/*
 * Relays the destruction of subscribed components to GComponentFreedHook through one shared
 * notifier, made at the first subscription.
 */
#include "scriptapi/hooks/free_notifier.h"

#include "scriptapi/hooks/runtime_hooks.h"

#include <memory>

QV_CLASS(TQvFreeNotifier, TComponent)
  .Factory(ComponentFactory<TQvFreeNotifier>())
QV_END_CLASS

void TQvFreeNotifier::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  // The component is being destroyed, so the hook should use the pointer as an identity only.
  if (operation == opRemove) GComponentFreedHook.Invoke(static_cast<TObject*>(AComponent));
}

namespace {

std::unique_ptr<TQvFreeNotifier>& SharedNotifier() {
  static std::unique_ptr<TQvFreeNotifier> notifier;
  return notifier;
}

} // namespace

void TQuorvelRttiBridge::RegisterForFreeNotification(TComponent* component) {
  if (!component) return;
  auto& n = SharedNotifier();
  if (!n) n = std::make_unique<TQvFreeNotifier>();
  component->FreeNotification(n.get());
}

// A later registration makes a new notifier.
void TQuorvelRttiBridge::FreeSharedNotifier() { SharedNotifier().reset(); }
