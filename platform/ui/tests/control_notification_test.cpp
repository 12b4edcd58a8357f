// A component coming into an owner is news to what the owner owns that asked to hear of it,
// down the owner chain through controls (those that own nothing have no one to pass it to).
#include "platform/ui/control.h"

#include <gtest/gtest.h>

namespace {
class TRecorder : public TComponent {
public:
  using TComponent::TComponent;
  void Notification(TComponent* AComponent, TOperation operation) override {
    TComponent::Notification(AComponent, operation);
    (operation == opInsert ? Inserted : Removed).append(AComponent);
  }
  QList<TComponent*> Inserted, Removed;
};
}  // namespace

TEST(ControlNotification, ReachesWhatAControlOwns) {
  TControl owner;
  auto* host = new TControl(&owner);   // owns a recorder
  auto* empty = new TControl(&owner);  // owns nothing
  auto* recorder = new TRecorder(host);
  auto* deaf = new TRecorder(host);  // did not ask: hears removals only
  recorder->SetInsertNotification(true);
  (void)empty;
  auto* added = new TComponent(&owner);
  EXPECT_EQ(recorder->Inserted, QList<TComponent*>{added});
  delete added;
  EXPECT_EQ(recorder->Removed, QList<TComponent*>{added});
  EXPECT_TRUE(deaf->Inserted.isEmpty());
  EXPECT_EQ(deaf->Removed, QList<TComponent*>{added});
}
