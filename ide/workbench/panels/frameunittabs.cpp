/*
 * Keeps one tab for each open document and turns tab changes and close clicks into callbacks
 * carrying the document's project index. Rebuild makes the tabs and tags them; SelectDocIndex only
 * moves the selection. Both raise FUpdating so that their own changes are not reported as the
 * user's. A close click removes no tab here: it queues OnTabClose, and the strip changes at the
 * next Rebuild.
 */
#include "ide/workbench/panels/frameunittabs.h"

#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/types.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "platform/kit/kittabs.h"

#include <QScopedValueRollback>

TFrameUnitTabs::TFrameUnitTabs(TComponent* AOwner) : TFrame(AOwner)
{
  SetBounds(0, 0, 800, 38);
  FTabs = new TKitTabSet(this);
  FTabs->SetName(QStringLiteral("TabsUnits"));
  FTabs->SetParent(this);
  FTabs->SetAlign(TAlignLayout::Client);
  KitStyleTabSet(FTabs);
  FTabs->SetCloseAction(tcaNone);  // the frame decides, later
  FTabs->OnChange = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    auto* self = static_cast<TFrameUnitTabs*>(AData);
    const int i = self->FTabs->TabIndex();
    if (self->FUpdating || i < 0 || i >= self->FTabs->TabCount())
      return;
    if (self->OnTabChange)
      self->OnTabChange(self, int(self->FTabs->Tabs(i)->Tag()));
  });
  TKitTabCloseEvent close;
  static_cast<TMethod&>(close) = TEventOf<TObject*, qint32, TKitTabCloseAction&>::Make(
      this, [](void* AData, TObject*, qint32 AIndex, TKitTabCloseAction& AAction) {
        // The tab set is told to do nothing, so the tab stays while the owner decides about the
        // document.
        AAction = tcaNone;
        static_cast<TFrameUnitTabs*>(AData)->RequestClose(AIndex);
      });
  FTabs->OnTabClose = close;
}

// Invalidates the queued close calls, which captured this frame, before its members go.
TFrameUnitTabs::~TFrameUnitTabs() { FGuard.Reset(); }

void TFrameUnitTabs::Rebuild(TIDEProject* AProject)
{
  // Restores the previous value at the end of the function, after EndUpdate, so changes signalled
  // there are muted as well.
  QScopedValueRollback<bool> updating(FUpdating, true);
  FProject = AProject;
  FTabs->BeginUpdate();
  FTabs->ClearTabs();
  FActiveIndex = -1;
  if (AProject) {
    FActiveIndex = AProject->ActiveIndex();
    for (int i = 0; i < AProject->Count(); ++i) {
      const TIDEDocument* doc = AProject->GetDocument(i);
      if (!doc->IsOpen)
        continue;
      QString caption = doc->Name + QStringLiteral(" - ") + UnitKindCaption(doc->Kind);
      if (doc->IsDirty())
        caption.prepend(u'*');
      TKitTabSetTab* tab = FTabs->AddTab(caption);
      tab->SetTag(i);
      tab->SetShowCloseButton(doc->ModName.compare(QLatin1String("PROJECT.SCRIPT"), Qt::CaseInsensitive) != 0);
    }
    // Closed documents have no tab, so tab positions and project indexes differ: with document 0
    // closed, document 1 is on tab 0.
    FTabs->SetTabIndex(FTabs->IndexOfTag(FActiveIndex));
  }
  FTabs->EndUpdate();
}

void TFrameUnitTabs::SelectDocIndex(int ADocIndex)
{
  QScopedValueRollback<bool> updating(FUpdating, true);
  // Recorded even when the document has no tab; the visible selection then stays as it was.
  FActiveIndex = ADocIndex;
  const int tab = FTabs->IndexOfTag(ADocIndex);
  if (tab >= 0)
    FTabs->SetTabIndex(tab);
}

void TFrameUnitTabs::RequestClose(int ATabIndex)
{
  if (FUpdating || !OnTabClose || !FProject || ATabIndex < 0 || ATabIndex >= FTabs->TabCount())
    return;
  const int index = int(FTabs->Tabs(ATabIndex)->Tag());
  if (index < 0 || index >= FProject->Count())
    return;
  // The document itself is kept, not its index: a deletion before the call runs shifts indexes.
  const TIDEDocument* doc = FProject->GetDocument(index);
  TIDEProject* project = FProject;
  // Queued so that the handler runs after the tab set's own close event has returned; a Rebuild
  // from inside that event would clear the tabs under it.
  MainQueue::ForceQueue(FGuard.Guard([this, project, doc] {
    // A switch to another project in the meantime drops the request.
    if (project != FProject || !OnTabClose)
      return;
    // The pointer is only compared, not followed. If C was at index 2 and A before it was deleted,
    // C is found at 1 and that index is reported.
    for (int i = 0; i < project->Count(); ++i)
      if (project->GetDocument(i) == doc) {
        OnTabClose(this, i);
        return;
      }
  }));
}

void TFrameUnitTabs::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  PaintKitTabSet(ATheme, FTabs);
}
