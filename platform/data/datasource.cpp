/*
 * Passes news from one dataset on to script handlers and attached links. The dataset calls
 * DataEvent on the source, which fires its own event first and then makes one virtual call per
 * link. A link registers itself in FLinks through SetDataSource, and either side may go away
 * first, since both destructors undo the connection. Disabling the source stops that flow and
 * makes State, and so Active on its links, report an inactive dataset.
 */
#include "platform/data/datasource.h"

TDataLink::~TDataLink() { SetDataSource(nullptr); }

// Leaves the old source's list before joining the new one, so a link is in at most one FLinks.
// When the destructor calls this, ActiveChanged runs the base version, as the derived part is
// already gone.
void TDataLink::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) FDataSource->FLinks.removeOne(this);
  FDataSource = source;
  if (FDataSource) FDataSource->FLinks.append(this);
  ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

bool TDataLink::Active() const { return FDataSource && FDataSource->State() != dsInactive; }

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  BeginDestruction();
  SetDataSet(nullptr);
  // Writes the pointer directly, because SetDataSource would edit FLinks and call ActiveChanged
  // again.
  for (TDataLink* link : QList<TDataLink*>(FLinks)) link->FDataSource = nullptr;
  FLinks.clear();
}

void TDataSource::SetDataSet(TDataSet* value) {
  if (value == FDataSet) return;
  if (FDataSet) {
    FDataSet->DetachDataSource(this);
    FDataSet->RemoveFreeNotification(this);
  }
  FDataSet = value;
  if (FDataSet) {
    FDataSet->AttachDataSource(this);
    FDataSet->FreeNotification(this);
  }
  // Recorded before the links are told, so a later deUpdateState is compared with what they see
  // now.
  FLinksSawActive = FDataSet && FDataSet->Active();
  for (TDataLink* link : QList<TDataLink*>(FLinks)) link->ActiveChanged();
}

void TDataSource::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  for (TDataLink* link : QList<TDataLink*>(FLinks)) link->ActiveChanged();
}

TDataSetState TDataSource::State() const {
  return FEnabled && FDataSet ? FDataSet->State() : dsInactive;
}

void TDataSource::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation == opRemove && AComponent == FDataSet) {
    FDataSet->DetachDataSource(this);
    FDataSet = nullptr;
    for (TDataLink* link : QList<TDataLink*>(FLinks)) link->ActiveChanged();
  }
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
  if (!FEnabled) return;
  if (event == deUpdateState) {
    OnStateChange.Invoke(this);
    // Opening and closing also tell the links the fields may have been replaced.
    const bool active = FDataSet && FDataSet->Active();
    // Only a change of Active counts, so going from browsing to editing an open dataset brings
    // StateChanged alone.
    if (active != FLinksSawActive) {
      FLinksSawActive = active;
      for (TDataLink* link : QList<TDataLink*>(FLinks))
        if (FLinks.contains(link)) link->ActiveChanged();
    }
  } else {
    OnDataChange.Invoke(this, event == deFieldChange ? field : nullptr);
  }
  NotifyLinks(event, field);
}

void TDataSource::NotifyLinks(TDataEvent event, TField* field) {
  // Walks a copy, as a callback may attach or detach links; the contains test then skips one that
  // has left since.
  for (TDataLink* link : QList<TDataLink*>(FLinks)) {
    if (!FLinks.contains(link)) continue;
    switch (event) {
      case deFieldChange: link->RecordChanged(field); break;
      case deRecordChange: link->RecordChanged(nullptr); break;
      case deDataSetChange: link->DataSetChanged(); break;
      case deDataSetScroll: link->DataSetScrolled(); break;
      case deUpdateState: link->StateChanged(); break;
      case deLayoutChange: link->ActiveChanged(); break;
    }
  }
}

QV_CLASS(TDataSource, TComponent)
  .Factory(ComponentFactory<TDataSource>())
  .Constructor("Create", [](TComponent* AOwner) { return new TDataSource(AOwner); }).Params({"AOwner"})
  .Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet).Published()
  .Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Published().Default(true)
  .Property("State", &TDataSource::State)
  .Property("OnDataChange", &TDataSource::OnDataChange, &TDataSource::OnDataChange).Published()
  .Property("OnStateChange", &TDataSource::OnStateChange, &TDataSource::OnStateChange).Published()
QV_END_CLASS
