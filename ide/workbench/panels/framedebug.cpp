/*
 * Builds a debugger panel of three stacked blocks in code and refills its lists from state handed
 * in from outside. Session data, the line mapper and watch edits are stored and then shown by
 * RebuildSessionLists, while RebuildBreakpoints reads a bound list. A row's tag holds its index in
 * the data behind it, or -1 for a placeholder, and SelectedIndex turns the selection back into
 * that index, so rows must be rebuilt whenever their data changes. User actions leave through
 * OnJump and OnWatchesChanged. FitBlocks shares the height among the blocks apart from all this.
 */
#include "ide/workbench/panels/framedebug.h"

#include "ide/model/applib.h"
#include "ide/model/breakpoints.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitlistbox.h"
#include "platform/ui/containers.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/lists.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBlockHeight = 140;
// The least height the breakpoints block keeps when the panel is too small for all three (at
// most a third of the room).
constexpr float kMinBreakpointsHeight = 60;
constexpr float kLabelHeight = 18;
constexpr float kSplitterHeight = 6;
constexpr float kSplitterMinSize = 60;
constexpr float kItemHeight = 28;

// Owner and parent are separate: the owner frees the control, the parent decides where it is laid
// out.
template <typename T>
T* Make(TComponent* AOwner, TFmxObject* AParent, const char* AName, TAlignLayout AAlign)
{
  auto* c = new T(AOwner);
  c->SetName(QString::fromLatin1(AName));
  c->SetParent(AParent);
  c->SetAlign(AAlign);
  return c;
}

TLabel* BlockLabel(TComponent* AOwner, TFmxObject* AParent, const char* AName, const char* AText)
{
  auto* l = Make<TLabel>(AOwner, AParent, AName, TAlignLayout::Top);
  l->SetHeight(kLabelHeight);
  l->SetText(QString::fromUtf8(AText));
  return l;
}

// The height set here is part of what FitBlocks subtracts before it shares out the room.
TSplitter* Splitter(TComponent* AOwner, TFmxObject* AParent, const char* AName, TAlignLayout AAlign)
{
  auto* s = Make<TSplitter>(AOwner, AParent, AName, AAlign);
  s->SetHeight(kSplitterHeight);
  s->SetMinSize(kSplitterMinSize);
  s->SetHitTest(true);
  return s;
}

// The designed list replaced by the UI pack's list box.
TKitListBox* KitList(TComponent* AOwner, TListBox* ADesigned)
{
  auto* list = new TKitListBox(AOwner);
  // The name derives from the designed list, so ListWatches gives ListWatchesKit and both names
  // stay distinct under one owner.
  list->SetName(ADesigned->Name() + QStringLiteral("Kit"));
  KitReplaceControl(list, ADesigned);
  KitStyleListBox(list);
  list->SetFixedItemHeight(kItemHeight);
  return list;
}

// Items show plain text: the list draws markup.
TKitListBoxItem* AddPlain(TKitListBox* AList, const QString& AText, qint64 ATag)
{
  TKitListBoxItem* item = AList->AddItem(AText.toHtmlEscaped());
  // Actions find their data through this tag and not through the row's position.
  item->SetTag(ATag);
  return item;
}

void AddPlaceholder(TKitListBox* AList, const char* APair)
{
  // Both the -1 and the disabled state matter: SelectedIndex rejects the negative tag even if the
  // row ends up selected.
  AddPlain(AList, Tr(QString::fromUtf8(APair)), -1)->SetEnabled(false);
}

// The engine names a unit's main block "___MAIN___": no routine the user wrote, so its frame
// shows by unit and line alone, as one with no routine.
bool IsUserRoutine(const QString& ARoutine)
{
  const QString name = ARoutine.trimmed();
  return !name.isEmpty() && name.compare(QLatin1String("___MAIN___"), Qt::CaseInsensitive) != 0;
}

// Translates an engine message when the whole text matches, ignoring case. Anything else passes
// unchanged: "runtime error" is translated, "Runtime error at 5" is not.
QString WatchErrorText(const QString& AError)
{
  static const char* const kKnown[][2] = {
      {"Compile error", "Compile error|Derleme hatası"},
      {"Runtime error", "Runtime error|Çalışma anı hatası"},
      {"Process is not accessible", "Process is not accessible|Süreç erişilebilir değil"},
      {"Not evaluated", "Not evaluated|Hesaplanmadı"},
  };
  for (const auto& k : kKnown)
    if (AError.compare(QLatin1String(k[0]), Qt::CaseInsensitive) == 0)
      return Tr(QString::fromUtf8(k[1]));
  return AError;
}

} // namespace

// Works in stages that depend on each other: controls and start heights, then the resize handlers,
// then the kit lists that replace the designed ones, and last the first fill, which needs those
// lists.
TFrameDebug::TFrameDebug(TComponent* AOwner) : TFrame(AOwner)
{
  RectBg = Make<TRectangle>(this, this, "RectBg", TAlignLayout::Contents);
  RootLayout = Make<TLayout>(this, this, "RootLayout", TAlignLayout::Client);
  RootLayout->Padding()->SetLeft(6);
  RootLayout->Padding()->SetTop(6);
  RootLayout->Padding()->SetRight(6);
  RootLayout->Padding()->SetBottom(6);
  LblTitle = BlockLabel(this, RootLayout, "LblTitle", "Debug");
  LblTitle->SetVisible(false);
  LytCallStack = Make<TLayout>(this, RootLayout, "LytCallStack", TAlignLayout::Top);
  LytCallStack->SetHeight(kBlockHeight);
  LblCallStack = BlockLabel(this, LytCallStack, "LblCallStack", "Call Stack");
  ListCallStack = Make<TListBox>(this, LytCallStack, "ListCallStack", TAlignLayout::Client);
  SplitCall = Splitter(this, RootLayout, "SplitCall", TAlignLayout::Top);
  LytWatches = Make<TLayout>(this, RootLayout, "LytWatches", TAlignLayout::Bottom);
  LytWatches->SetHeight(kBlockHeight);
  SplitWatches = Splitter(this, RootLayout, "SplitWatches", TAlignLayout::Bottom);
  // Takes the space between the top and bottom blocks, so its height follows from theirs and is
  // not set directly.
  LytBreakpoints = Make<TLayout>(this, RootLayout, "LytBreakpoints", TAlignLayout::Client);
  LblBreakpoints = BlockLabel(this, LytBreakpoints, "LblBreakpoints", "Breakpoints");
  ListBreakpoints = Make<TListBox>(this, LytBreakpoints, "ListBreakpoints", TAlignLayout::Client);
  LytWatchesHeader = Make<TLayout>(this, LytWatches, "LytWatchesHeader", TAlignLayout::Top);
  LytWatchesHeader->SetHeight(22);
  LblWatches = Make<TLabel>(this, LytWatchesHeader, "LblWatches", TAlignLayout::Client);
  LblWatches->SetText(QStringLiteral("Watches"));
  BtnRemoveWatch = Make<TButton>(this, LytWatchesHeader, "BtnRemoveWatch", TAlignLayout::Right);
  BtnRemoveWatch->SetBounds(0, 0, 36, 22);
  BtnRemoveWatch->SetText(QStringLiteral("-"));
  BtnAddWatch = Make<TButton>(this, LytWatchesHeader, "BtnAddWatch", TAlignLayout::Right);
  BtnAddWatch->SetBounds(0, 0, 36, 22);
  BtnAddWatch->SetText(QStringLiteral("+"));
  ListWatches = Make<TListBox>(this, LytWatches, "ListWatches", TAlignLayout::Client);

  // Matches the heights just set; otherwise the first FitBlocks would take the difference for a
  // splitter drag.
  FCallStackWanted = FCallStackShown = kBlockHeight;
  FWatchesWanted = FWatchesShown = kBlockHeight;
  // One handler serves two causes: the root layout resizes with the panel, the two blocks when a
  // splitter moves them.
  const TNotifyEvent fit = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    static_cast<TFrameDebug*>(AData)->FitBlocks();
  });
  RootLayout->OnResized = fit;
  LytCallStack->OnResized = fit;
  LytWatches->OnResized = fit;

  FCallStack = KitList(this, ListCallStack);
  // The call stack gets no key handler below, and ListKey has no case for it.
  FCallStack->SetCanFocus(false);
  FBreakpoints = KitList(this, ListBreakpoints);
  FWatchList = KitList(this, ListWatches);

  FCallStack->OnItemDblClick = TKitListItemEvent::Make(this, [](void* AData, TObject*, qint32) {
    static_cast<TFrameDebug*>(AData)->CallStackActivate();
  });
  FBreakpoints->OnItemDblClick = TKitListItemEvent::Make(this, [](void* AData, TObject*, qint32) {
    static_cast<TFrameDebug*>(AData)->BreakpointActivate();
  });
  FWatchList->OnItemDblClick = TKitListItemEvent::Make(this, [](void* AData, TObject*, qint32 AIndex) {
    auto* self = static_cast<TFrameDebug*>(AData);
    // Selects the clicked row first, as the index is then taken from the selection. A row without
    // a valid tag gives -1, which EditWatch takes as a new watch.
    self->FWatchList->SetItemIndex(AIndex);
    self->EditWatch(self->SelectedIndex(self->FWatchList, int(self->FWatches.size())));
  });
  for (TKitListBox* list : {FBreakpoints, FWatchList}) {
    TKeyEvent keys;
    // The handler is built with its parameters spelled out and assigned through the TMethod base
    // that both event types share.
    static_cast<TMethod&>(keys) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
        this, [](void* AData, TObject* ASender, quint16& AKey, QChar& AKeyChar, TShiftState) {
          auto* self = static_cast<TFrameDebug*>(AData);
          if (self->ListKey(self->ListOf(ASender), AKey)) {
            // Clearing the key and the character marks the key as handled, so the list does not
            // act on it as well.
            AKey = 0;
            AKeyChar = QChar();
          }
        });
    KitSetListKeyDown(list, keys);
  }
  TMouseEvent watchUp;
  static_cast<TMethod&>(watchUp) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
      this, [](void* AData, TObject* ASender, TMouseButton AButton, TShiftState, float AX, float AY) {
        if (AButton != mbRight)
          return;
        auto* self = static_cast<TFrameDebug*>(AData);
        QPointF p(AX, AY);
        // The event may come from the list's inner view with coordinates relative to that view.
        // They go through absolute coordinates into the list's own: for a view 4 below the list's
        // top, y 10 becomes 14.
        if (auto* c = dynamic_cast<TControl*>(ASender); c && c != self->FWatchList)
          p = self->FWatchList->AbsoluteToLocal(c->LocalToAbsolute(p));
        self->WatchContextMenu(float(p.x()), float(p.y()));
      });
  KitSetListMouseEvents(FWatchList, TMouseEvent(), TMouseMoveEvent(), watchUp);
  BtnAddWatch->OnClick = TNotifyEvent::Make(this, [](void* AData, TObject*) { static_cast<TFrameDebug*>(AData)->EditWatch(-1); });
  BtnRemoveWatch->OnClick = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    static_cast<TFrameDebug*>(AData)->RemoveSelectedWatch();
  });

  // No breakpoint list is bound yet, so that list stays empty, while the call stack starts with
  // the text for a process that is not running.
  RebuildBreakpoints();
  ApplySession(false, false, TQvDebugState());
}

TFrameDebug::~TFrameDebug() = default;

void TFrameDebug::FitBlocks()
{
  // SetHeight below fires OnResized, which leads back here; the flag stops that nested run, and
  // the rollback clears it on leaving.
  if (FFitting || !RootLayout || !LytCallStack || !LytWatches)
    return;
  QScopedValueRollback<bool> guard(FFitting, true);
  // Height left for the three blocks: a root layout of 500 less 12 of padding and 12 of splitters
  // gives 476. The maximum keeps a tiny panel from giving a negative room.
  const float room = std::max(0.0f, RootLayout->Height() - RootLayout->Padding()->Top() -
                                        RootLayout->Padding()->Bottom() - SplitCall->Height() - SplitWatches->Height());
  // With a room of 476 the breakpoints keep 60; with 90 they keep 30.
  const float keep = std::min(kMinBreakpointsHeight, room / 3);
  // A height other than the one given last came from a splitter: it is the one wanted now, as far
  // as the other block and the breakpoints' share leave room.
  if (LytCallStack->Height() != FCallStackShown)
    FCallStackWanted = std::max(0.0f, std::min(LytCallStack->Height(), room - keep - FWatchesShown));
  // With a room of 476, 60 kept and a call stack of 140, watches dragged to 400 are held to 276.
  if (LytWatches->Height() != FWatchesShown)
    FWatchesWanted = std::max(0.0f, std::min(LytWatches->Height(), room - keep - FCallStackShown));
  float call = FCallStackWanted;
  float watches = FWatchesWanted;
  // Shrinks both blocks in proportion to their wanted heights. With a room of 240 and 140 wanted
  // for each, 280 + 60 is too much: 180 remain and each gets 90. The second test avoids dividing
  // by zero when both are 0.
  if (call + watches + keep > room && call + watches > 0) {
    const float rest = room - keep;
    call = std::floor(rest * FCallStackWanted / (FCallStackWanted + FWatchesWanted));
    watches = std::floor(rest - call);
  }
  // Remembers what was given, so the next run can tell its own heights from a dragged one. The
  // wanted heights are left alone, which lets the blocks grow back when the panel does.
  FCallStackShown = call;
  FWatchesShown = watches;
  if (LytCallStack->Height() != call)
    LytCallStack->SetHeight(call);
  if (LytWatches->Height() != watches)
    LytWatches->SetHeight(watches);
}

// Sets the texts again in the current language; may be called repeatedly.
void TFrameDebug::ApplyStrings()
{
  LblTitle->SetText(Tr(QStringLiteral("Debug|Hata ayıklama")));
  LblBreakpoints->SetText(Tr(QStringLiteral("Breakpoints|Kesme noktaları")));
  LblCallStack->SetText(Tr(QStringLiteral("Call Stack|Çağrı yığını")));
  LblWatches->SetText(Tr(QStringLiteral("Watches|İzlemeler")));
  // The buttons show icons, set in ApplyTheme, so the plus and minus texts from the constructor
  // go.
  BtnAddWatch->SetText(QString());
  BtnRemoveWatch->SetText(QString());
  BtnAddWatch->SetHint(Tr(QStringLiteral("Add watch (Insert)|İzleme ekle (Insert)")));
  BtnRemoveWatch->SetHint(Tr(QStringLiteral("Remove watch (Delete)|İzlemeyi kaldır (Delete)")));
  // Creates the menu items if needed, as the next lines use them without a null test.
  WatchMenu();
  FMnuAdd->SetText(Tr(QStringLiteral("Add Watch|İzleme ekle")));
  FMnuEdit->SetText(Tr(QStringLiteral("Edit Watch|İzlemeyi düzenle")));
  FMnuRemove->SetText(Tr(QStringLiteral("Remove Watch|İzlemeyi kaldır")));
  // Placeholders and known error texts are translated while the rows are filled, so a new language
  // needs new rows.
  RebuildAll();
}

// Later calls return the same menu. The frame owns it and its items, and the three item pointers
// are valid from the first call on.
TPopupMenu* TFrameDebug::WatchMenu()
{
  if (FWatchMenu)
    return FWatchMenu;
  FWatchMenu = new TPopupMenu(this);
  FWatchMenu->SetName(QStringLiteral("MenuWatches"));
  const auto item = [this](const char* AName, const char* AText, TNotifyEvent::Handler AClick) {
    auto* mi = new TMenuItem(this);
    mi->SetName(QString::fromLatin1(AName));
    mi->SetParent(FWatchMenu);
    mi->SetText(Tr(QString::fromUtf8(AText)));
    mi->OnClick = TNotifyEvent::Make(this, AClick);
    return mi;
  };
  FMnuAdd = item("MnuAddWatch", "Add Watch|İzleme ekle",
                 [](void* AData, TObject*) { static_cast<TFrameDebug*>(AData)->EditWatch(-1); });
  FMnuEdit = item("MnuEditWatch", "Edit Watch|İzlemeyi düzenle", [](void* AData, TObject*) {
    auto* self = static_cast<TFrameDebug*>(AData);
    self->EditWatch(self->SelectedIndex(self->FWatchList, int(self->FWatches.size())));
  });
  FMnuRemove = item("MnuRemoveWatch", "Remove Watch|İzlemeyi kaldır",
                    [](void* AData, TObject*) { static_cast<TFrameDebug*>(AData)->RemoveSelectedWatch(); });
  return FWatchMenu;
}

void TFrameDebug::WatchContextMenu(float AX, float AY)
{
  const qint32 at = FWatchList->ItemAtPoint(AX, AY);
  // A click beside the rows keeps the selection, so Edit and Remove still refer to it.
  if (at >= 0)
    FWatchList->SetItemIndex(at);
  // False for an empty list, whose placeholder has tag -1; Add Watch then remains as the usable
  // entry.
  const bool selected = SelectedIndex(FWatchList, int(FWatches.size())) >= 0;
  WatchMenu();
  FMnuEdit->SetEnabled(selected);
  FMnuRemove->SetEnabled(selected);
  // The popup is placed in screen coordinates, while the point came in relative to the list.
  const QPointF screen = FWatchList->LocalToScreen(QPointF(AX, AY));
  FWatchMenu->Popup(float(screen.x()), float(screen.y()));
}

TKitListBox* TFrameDebug::ListOf(TObject* ASender) const
{
  for (TKitListBox* list : {FCallStack, FBreakpoints, FWatchList})
    if (ASender && (ASender == list || ASender == list->TreeView()))
      return list;
  return nullptr;
}

// A null theme is stored but leaves the controls looking as they do.
void TFrameDebug::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  if (!ATheme)
    return;
  PaintRect(ATheme, RectBg, ATheme->Panel(), false);
  LblTitle->SetVisible(false);
  for (TLabel* l : {LblCallStack, LblBreakpoints, LblWatches})
    PaintLabel(ATheme, l, true);
  for (TButton* b : {BtnAddWatch, BtnRemoveWatch})
    PaintButton(ATheme, b, false);
  SetButtonIcon(BtnAddWatch, QStringLiteral("plus"), ATheme->Text(), true);
  SetButtonIcon(BtnRemoveWatch, QStringLiteral("minus"), ATheme->Text(), true);
  for (TKitListBox* list : {FCallStack, FBreakpoints, FWatchList})
    PaintKitListBox(ATheme, list);
}

void TFrameDebug::ApplySession(bool ARunning, bool APaused, const TQvDebugState& AState)
{
  FRunning = ARunning;
  // Paused counts only within a run, so the call (false, true) is treated as not running.
  FPaused = ARunning && APaused;
  FState = AState;
  RebuildSessionLists();
}

void TFrameDebug::BindBreakpoints(TIDEBreakpointList* AList)
{
  // The list is borrowed, and nothing here subscribes to its changes: whoever changes it has to
  // call RebuildBreakpoints, and bind null before freeing it.
  FBreakpointList = AList;
  RebuildBreakpoints();
}

// Affects the line numbers displayed, not the stored frames, so rebuilding the rows is enough.
void TFrameDebug::SetEditorLineMapper(TIDEEditorLineMapper AMapper)
{
  FLineMapper = std::move(AMapper);
  RebuildSessionLists();
}

void TFrameDebug::RebuildAll()
{
  RebuildBreakpoints();
  RebuildSessionLists();
}

void TFrameDebug::RebuildBreakpoints()
{
  // With no list bound the box stays blank; a bound but empty list shows the hint row.
  FBreakpoints->Clear();
  if (!FBreakpointList)
    return;
  for (int i = 0; i < FBreakpointList->Count(); ++i) {
    const TIDEBreakpoint bp = FBreakpointList->GetItem(i);
    AddPlain(FBreakpoints, QStringLiteral("%1 : %2").arg(bp.UnitName).arg(bp.Line), i);
  }
  if (FBreakpointList->Count() == 0)
    AddPlaceholder(FBreakpoints, "None. Click the gutter or press F5.|Yok. Sol cetvele tıklayın veya F5'e basın.");
}

// Refills call stack and watches from the stored session. The call stack has three states: not
// running, paused with frames, and running.
void TFrameDebug::RebuildSessionLists()
{
  FCallStack->Clear();
  // Emptied together with the rows, so no frame of the last pause can be activated while the
  // program runs.
  FFrames.clear();
  if (!FRunning) {
    AddPlaceholder(FCallStack, "Process is not accessible.|Süreç erişilebilir değil.");
  } else if (FPaused) {
    FFrames = FState.Stack;
    // A pause without a stack still shows where it stopped, as one frame made from the current
    // unit and line.
    if (FFrames.isEmpty() && !FState.UnitName.trimmed().isEmpty())
      FFrames.append(TQvDebugFrame{FState.UnitName, FState.Line, QString()});
    for (int i = 0; i < FFrames.size(); ++i) {
      const TQvDebugFrame& f = FFrames[i];
      // The mapped line is for display: if the mapper turns 12 into 15, the row reads 15 while
      // FFrames keeps 12 for CallStackActivate.
      const int line = FLineMapper ? FLineMapper(f.UnitName, f.Line) : f.Line;
      const QString place = QStringLiteral("%1 : %2").arg(f.UnitName).arg(line);
      AddPlain(FCallStack, IsUserRoutine(f.Routine) ? QStringLiteral("%1 (%2)").arg(f.Routine, place) : place, i);
    }
    if (FFrames.isEmpty())
      AddPlaceholder(FCallStack, "Paused.|Duraklatıldı.");
    else
      FCallStack->SetItemIndex(0);
  } else {
    AddPlaceholder(FCallStack, "Running…|Çalışıyor…");
  }

  FWatchList->Clear();
  // Watches are listed whether or not a program runs; their values are added while paused.
  if (FWatches.isEmpty()) {
    AddPlaceholder(FWatchList, "None. Click + to add.|Yok. Eklemek için +.");
    return;
  }
  for (int i = 0; i < FWatches.size(); ++i) {
    const QString& expr = FWatches[i];
    QString value;
    if (FPaused)
      for (const TQvWatchValue& w : FState.Watches)
        if (w.Expression.compare(expr, Qt::CaseInsensitive) == 0) {
          // The first result with the same expression wins, and an error text takes precedence
          // over a value. With no match or an empty value the row shows the bare expression;
          // otherwise it reads like "x = 5".
          value = !w.Error.trimmed().isEmpty() ? WatchErrorText(w.Error) : w.Value;
          break;
        }
    AddPlain(FWatchList, value.isEmpty() ? expr : expr + QStringLiteral(" = ") + value, i);
  }
}

// Ignores case, so Count and count are one watch. The methods that add or edit watches use it to
// keep the list free of duplicates.
int TFrameDebug::IndexOfWatch(const QString& AExpr) const
{
  for (int i = 0; i < FWatches.size(); ++i)
    if (FWatches[i].compare(AExpr, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Replaces all watches, dropping blanks and repeats: " a ", "A" and an empty string leave just
// "a". OnWatchesChanged is not fired, since the caller supplied the data.
void TFrameDebug::SetWatchExpressions(const QStringList& AExprs)
{
  FWatches.clear();
  for (const QString& e : AExprs) {
    const QString t = e.trimmed();
    if (!t.isEmpty() && IndexOfWatch(t) < 0)
      FWatches << t;
  }
  RebuildSessionLists();
}

void TFrameDebug::WatchesChanged()
{
  // The rows are refreshed before the callback, so a handler that looks at the panel sees the new
  // list.
  RebuildSessionLists();
  if (OnWatchesChanged)
    OnWatchesChanged(this);
}

void TFrameDebug::AddWatchExpression(const QString& AExpr)
{
  const QString t = AExpr.trimmed();
  // Blank text asks the user for an expression instead of adding an empty watch.
  if (t.isEmpty()) {
    EditWatch(-1);
    return;
  }
  if (IndexOfWatch(t) < 0)
    FWatches << t;
  // Also runs when the watch was there already, so listeners hear of the request either way.
  WatchesChanged();
}

void TFrameDebug::EditWatch(int AIndex)
{
  // An index outside the list is handled as a new watch, not as an error.
  const bool existing = AIndex >= 0 && AIndex < FWatches.size();
  QString text = existing ? FWatches[AIndex] : QString();
  if (!DialogService::InputQuery(Tr(QStringLiteral("Watch|İzleme")), Tr(QStringLiteral("Expression|İfade")), text))
    return;
  text = text.trimmed();
  // Clearing the text does not delete the watch; it ends the edit without a change.
  if (text.isEmpty())
    return;
  if (existing) {
    const int other = IndexOfWatch(text);
    // Another watch with this text blocks the edit, but a match with itself does not. With a and b
    // listed, changing b to "A" is dropped, while changing a to "A" is stored.
    if (other >= 0 && other != AIndex)
      return;
    FWatches[AIndex] = text;
  } else if (IndexOfWatch(text) < 0) {
    FWatches << text;
  }
  WatchesChanged();
}

// Returns -1 for no selection, a placeholder or a tag beyond the data, so callers may index with
// any result that is not negative.
int TFrameDebug::SelectedIndex(TKitListBox* AList, int ACount) const
{
  const TKitListBoxItem* item = AList->Selected();
  if (!item || item->Tag() < 0 || item->Tag() >= ACount)
    return -1;
  return int(item->Tag());
}

void TFrameDebug::RemoveSelectedWatch()
{
  const int index = SelectedIndex(FWatchList, int(FWatches.size()));
  if (index < 0)
    return;
  // Later watches move down by one, so their rows carry outdated tags until WatchesChanged
  // rebuilds them.
  FWatches.removeAt(index);
  WatchesChanged();
}

void TFrameDebug::CallStackActivate()
{
  const int index = SelectedIndex(FCallStack, int(FFrames.size()));
  // Passes the runner's line with true, leaving the conversion to an editor line to the receiver.
  if (index >= 0 && OnJump)
    OnJump(this, FFrames[index].UnitName, FFrames[index].Line, true);
}

void TFrameDebug::BreakpointActivate()
{
  if (!FBreakpointList)
    return;
  const int index = SelectedIndex(FBreakpoints, FBreakpointList->Count());
  if (index < 0 || !OnJump)
    return;
  const TIDEBreakpoint bp = FBreakpointList->GetItem(index);
  // Passes false because a breakpoint's line is already an editor line.
  OnJump(this, bp.UnitName, bp.Line, false);
}

void TFrameDebug::BreakpointDelete()
{
  if (!FBreakpointList)
    return;
  const int index = SelectedIndex(FBreakpoints, FBreakpointList->Count());
  // Removes the breakpoint from the shared list and leaves the row alone; the row goes with the
  // next RebuildBreakpoints.
  if (index >= 0)
    FBreakpointList->RemoveAt(index);
}

// The key counts as consumed even when nothing is selected and the action does nothing. The call
// stack, or the null ListOf gives for an unknown sender, gets false.
bool TFrameDebug::ListKey(TKitListBox* AList, quint16 AKey)
{
  if (AList == FBreakpoints) {
    if (AKey == VirtualKeys::vkReturn) {
      BreakpointActivate();
      return true;
    }
    if (AKey == VirtualKeys::vkDelete) {
      BreakpointDelete();
      return true;
    }
  } else if (AList == FWatchList) {
    if (AKey == VirtualKeys::vkInsert) {
      EditWatch(-1);
      return true;
    }
    if (AKey == VirtualKeys::vkDelete) {
      RemoveSelectedWatch();
      return true;
    }
  }
  return false;
}
