/*
 * Routes text and tables to the pages of one page control and turns a chosen memo line back into
 * an event. Append picks memo and page by message kind, and the cloud query calls go through a
 * wait display to one of two grids, which share ResetGrid and FillGrid. Pages are addressed by
 * TPage value, so the constructor must add them in that order. Writes to memos and grids first
 * pass Usable, because messages can still arrive while the frame or the application is shutting
 * down.
 */
#include "ide/workbench/panels/frameoutput.h"

#include "ide/cloud/cloudtables.h"
#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitgridoptions.h"
#include "platform/kit/kittabs.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>

namespace {

// A double-click on a memo's text goes to the editor's viewport and never reaches the memo's
// own events: the panel watches the viewport, lets the editor place the caret first, then
// activates the caret's line.
class TMemoDoubleClick final : public QObject {
public:
  // The viewport is the QObject parent, so the filter is deleted along with the widget it watches.
  TMemoDoubleClick(TFrameOutput* AFrame, TMemo* AMemo)
      : QObject(AMemo->TextEdit()->viewport()), FFrame(AFrame), FMemo(AMemo)
  {
  }
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override
  {
    // FPassing is set while the filter sends the event on itself; without this test that nested
    // call would come back here and recurse without end.
    if (AEvent->type() != QEvent::MouseButtonDblClick || FPassing)
      return false;
    {
      // The guard resets the flag on leaving the block, also by an exception, so the next
      // double-click is seen again.
      QScopedValueRollback<bool> guard(FPassing, true);
      QCoreApplication::sendEvent(AWatched, AEvent);
    }
    // Qt does not support exceptions passing through its event dispatch, so one from the
    // OnActivateLine handler goes to the application's handler instead.
    try {
      FFrame->ActivateCaretLine(FMemo);
    } catch (...) {
      Application()->HandleException(FFrame, std::current_exception());
    }
    // The editor has already had this event from the call above; true keeps it from getting it
    // twice.
    return true;
  }

private:
  TFrameOutput* FFrame;
  TMemo* FMemo;
  bool FPassing = false;
};

constexpr float kHeaderHeight = 28;
constexpr float kGridColumnWidth = 120;
constexpr int kScrollColumns = 4;  // more columns than this show the horizontal scroll bar

const QString kHintText = QStringLiteral("Double-click a diagnostic to open its unit.|Tanıya çift tıklayınca birimi açar.");

template <typename T>
T* Make(TComponent* AOwner, TFmxObject* AParent, const char* AName)
{
  auto* c = new T(AOwner);
  c->SetName(QString::fromLatin1(AName));
  c->SetParent(AParent);
  return c;
}

void SetMarginsAll(TControl* AControl, float AValue)
{
  TBounds* m = AControl->Margins();
  m->SetLeft(AValue);
  m->SetTop(AValue);
  m->SetRight(AValue);
  m->SetBottom(AValue);
}

// Gives "[Warning] " with its trailing space, in the current language. A value outside the four
// kinds gets no prefix.
QString KindPrefix(TIDEMessageKind AKind)
{
  switch (AKind) {
  case mkInfo:
    return u'[' + Tr(QStringLiteral("Info|Bilgi")) + QStringLiteral("] ");
  case mkSuccess:
    return u'[' + Tr(QStringLiteral("Success|Başarılı")) + QStringLiteral("] ");
  case mkWarning:
    return u'[' + Tr(QStringLiteral("Warning|Uyarı")) + QStringLiteral("] ");
  case mkError:
    return u'[' + Tr(QStringLiteral("Error|Hata")) + QStringLiteral("] ");
  }
  return QString();
}

// Being destroyed: freed already in part, or marked by its owner going away.
bool Dying(const TComponent* AComponent)
{
  return AComponent->IsDestroying() || AComponent->ComponentState().Contains(csDestroying);
}

// Append asks this twice, for the memo and for the page, so both answers must come from the same
// rule.
bool IsMessagesKind(TIDEMessageKind AKind) { return AKind == mkWarning || AKind == mkError; }

} // namespace

TFrameOutput::TFrameOutput(TComponent* AOwner) : TFrame(AOwner)
{
  SetBounds(0, 0, 800, 160);
  RootLayout = Make<TLayout>(this, this, "RootLayout");
  RootLayout->SetAlign(TAlignLayout::Client);
  Header = Make<TLayout>(this, RootLayout, "Header");
  Header->SetAlign(TAlignLayout::Top);
  Header->SetHeight(kHeaderHeight);
  BtnClear = Make<TKitButton>(this, Header, "BtnClear");
  BtnClear->SetAlign(TAlignLayout::Right);
  BtnClear->SetBounds(0, 0, 72, 24);
  BtnClear->Margins()->SetTop(2);
  BtnClear->Margins()->SetRight(8);
  BtnClear->Margins()->SetBottom(2);
  BtnClear->SetText(QStringLiteral("Clear"));
  BtnClear->OnClick = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    static_cast<TFrameOutput*>(AData)->ClearActivePage();
  });

  TabsOutput = Make<TTabControl>(this, RootLayout, "TabsOutput");
  TabsOutput->SetAlign(TAlignLayout::Client);
  TabMessages = Make<TTabItem>(this, TabsOutput, "TabMessages");
  TabMessages->SetText(QStringLiteral("Messages"));
  TabOutput = Make<TTabItem>(this, TabsOutput, "TabOutput");
  TabOutput->SetText(QStringLiteral("Output"));
  TabLastError = Make<TTabItem>(this, TabsOutput, "TabLastError");
  TabLastError->SetText(QStringLiteral("Last Error"));
  MemoMessages = Make<TMemo>(this, TabMessages, "MemoMessages");
  MemoOut = Make<TMemo>(this, TabOutput, "MemoOut");
  MemoLastError = Make<TMemo>(this, TabLastError, "MemoLastError");

  // The page control of the UI pack takes the designed tab control's place.
  FPages = new TKitPageControl(this);
  FPages->SetName(QStringLiteral("PagesOutput"));
  KitReplaceControl(FPages, TabsOutput);
  KitStylePageControl(FPages);
  // The tab items lend their captions and the memos move from them to the new pages. The two
  // arrays run in parallel and follow TPage, giving these pages the indexes 0 to 2.
  TTabItem* items[] = {TabMessages, TabOutput, TabLastError};
  TMemo* memos[] = {MemoMessages, MemoOut, MemoLastError};
  for (int i = 0; i < 3; ++i) {
    TKitPageControlContainer* page = FPages->AddContainer(items[i]->Text());
    memos[i]->SetParent(page);
    memos[i]->SetAlign(TAlignLayout::Client);
    SetMarginsAll(memos[i], 4);
    memos[i]->SetReadOnly(true);
    HookMemo(memos[i]);
  }
  TKitGrid** grids[] = {&FResultsGrid, &FSchemaGrid};
  const QString captions[] = {QStringLiteral("Results"), QStringLiteral("Schema")};
  // These pages become indexes 3 and 4, which must stay pgResults and pgSchema.
  for (int i = 0; i < 2; ++i) {
    TKitPageControlContainer* page = FPages->AddContainer(captions[i]);
    auto* grid = new TKitGrid(this);
    grid->SetParent(page);
    grid->SetAlign(TAlignLayout::Client);
    SetMarginsAll(grid, 4);
    KitStylePropertyGrid(grid);
    *grids[i] = grid;
    ResetGrid(grid);
  }
  // The grid pages stay hidden until SetCloudTabsVisible(true).
  FPages->SetPageVisible(pgResults, false);
  FPages->SetPageVisible(pgSchema, false);
  FPages->SetActivePageIndex(pgMessages);
}

TFrameOutput::~TFrameOutput() = default;

// Connects three ways to activate a line: a double-click caught at the editor's viewport, the
// memo's own double-click event, and Enter. They all end in ActivateCaretLine.
void TFrameOutput::HookMemo(TMemo* AMemo)
{
  AMemo->TextEdit()->viewport()->installEventFilter(new TMemoDoubleClick(this, AMemo));
  AMemo->OnDblClick = TNotifyEvent::Make(this, [](void* AData, TObject* ASender) {
    static_cast<TFrameOutput*>(AData)->ActivateCaretLine(dynamic_cast<TMemo*>(ASender));
  });
  TKeyEvent keys;
  static_cast<TMethod&>(keys) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      this, [](void* AData, TObject* ASender, quint16& AKey, QChar& AKeyChar, TShiftState) {
        if (AKey != VirtualKeys::vkReturn)
          return;
        // Clearing both the key and the character marks Enter as handled, so nothing further acts
        // on it.
        AKey = 0;
        AKeyChar = QChar();
        static_cast<TFrameOutput*>(AData)->ActivateCaretLine(dynamic_cast<TMemo*>(ASender));
      });
  AMemo->OnKeyDown = keys;
}

// Tells whether a control may still be touched: it exists, neither it nor the frame is being
// destroyed, and the application has not terminated. Having no application object at all counts as
// usable.
bool TFrameOutput::Usable(const TControl* AControl) const
{
  if (!AControl || Dying(this) || Dying(AControl))
    return false;
  const TApplication* app = ExistingApplication();
  return !app || !app->Terminated();
}

// An index outside the pages is ignored, which also covers calls made before FPages exists.
void TFrameOutput::SelectPage(int AIndex)
{
  if (FPages && !Dying(this) && AIndex >= 0 && AIndex < FPages->PageCount())
    FPages->SetActivePageIndex(AIndex);
}

void TFrameOutput::Append(TIDEMessageKind AKind, const QString& AText)
{
  // Lines that come in while the frame goes away are dropped: the memos may be gone already.
  TMemo* memo = IsMessagesKind(AKind) ? MemoMessages : MemoOut;
  if (!Usable(memo))
    return;
  // In this format nn stands for minutes, so an error at five past two reads "14:05:09 [Error]
  // text".
  const QString line = FormatDateTime(QStringLiteral("hh:nn:ss"), Now()) + u' ' + KindPrefix(AKind) + AText;
  SelectPage(IsMessagesKind(AKind) ? pgMessages : pgOutput);
  // The cap goes along with each line, so a change through SetMaxLines applies from the next
  // Append.
  memo->AppendLine(line, FMaxLines);
}

void TFrameOutput::Clear()
{
  for (TMemo* memo : {MemoMessages, MemoOut})
    if (Usable(memo))
      memo->Lines()->Clear();
}

// Replaces the whole text and does not bring the page forward; ShowLastErrorTab does that.
void TFrameOutput::SetLastErrorText(const QString& AText)
{
  if (!Usable(MemoLastError))
    return;
  MemoLastError->SetText(AText);
  QPlainTextEdit* edit = MemoLastError->TextEdit();
  // textCursor() returns a copy. Moving it changes nothing on screen until it is set back, which
  // puts the caret at the end of the text.
  QTextCursor caret = edit->textCursor();
  caret.movePosition(QTextCursor::End);
  edit->setTextCursor(caret);
}

void TFrameOutput::ShowLastErrorTab() { SelectPage(pgLastError); }
void TFrameOutput::ShowMessagesTab() { SelectPage(pgMessages); }

void TFrameOutput::SetCloudTabsVisible(bool AVisible)
{
  if (!FPages || FPages->PageCount() < 5)
    return;
  const int active = FPages->ActivePageIndex();
  // Leaves a grid page before hiding it, so that the active page is never a hidden one. Showing
  // the pages does not select either of them.
  if (!AVisible && (active == pgResults || active == pgSchema))
    FPages->SetActivePageIndex(pgMessages);
  FPages->SetPageVisible(pgResults, AVisible);
  FPages->SetPageVisible(pgSchema, AVisible);
}

// The wait display is built on the page it belongs to before it is switched on. Begin calls
// without a matching page do nothing, and the End calls just switch the display off.
void TFrameOutput::BeginWait(TIDEPanelWait& AWait, int APage)
{
  if (!FPages || APage >= FPages->PageCount())
    return;
  AWait.Build(this, FPages->Container(APage));
  SelectPage(APage);
  AWait.SetActive(true);
}

void TFrameOutput::BeginQueryWait() { BeginWait(FQueryWait, pgResults); }
void TFrameOutput::EndQueryWait() { FQueryWait.SetActive(false); }
void TFrameOutput::BeginSchemaWait() { BeginWait(FSchemaWait, pgSchema); }
void TFrameOutput::EndSchemaWait() { FSchemaWait.SetActive(false); }

// Ends the wait before filling, so a result needs no separate EndQueryWait. ShowSchema follows the
// same steps with the other grid.
void TFrameOutput::ShowQueryResult(const TCloudQueryTable& ATable)
{
  EndQueryWait();
  FillGrid(FResultsGrid, ATable);
  SelectPage(pgResults);
}

void TFrameOutput::ShowSchema(const TCloudQueryTable& ATable)
{
  EndSchemaWait();
  FillGrid(FSchemaGrid, ATable);
  SelectPage(pgSchema);
}

void TFrameOutput::ClearQueryGrids()
{
  EndQueryWait();
  EndSchemaWait();
  ResetGrid(FResultsGrid);
  ResetGrid(FSchemaGrid);
}

// Leaves one empty column and no rows. The fixed row goes first, so that fixed rows never
// outnumber the rows there are, and stretching is off while the columns change.
void TFrameOutput::ResetGrid(TKitGrid* AGrid)
{
  if (!Usable(AGrid))
    return;
  AGrid->SetFixedRows(0);
  AGrid->SetRowCount(0);
  AGrid->Options()->Columns()->SetStretch(false);
  AGrid->SetColumnCount(1);
  AGrid->ClearCells();
}

// Row 0 holds the column names and data starts at row 1: 3 columns and 10 records make an 11-row
// grid without a horizontal scroll bar, while 5 columns bring the bar. A table without columns
// resets the grid, even if it carries rows.
void TFrameOutput::FillGrid(TKitGrid* AGrid, const TCloudQueryTable& ATable)
{
  if (!Usable(AGrid))
    return;
  if (ATable.Columns.isEmpty()) {
    ResetGrid(AGrid);
    return;
  }
  // The old table is taken down before the new size is set, so no cell of a larger earlier result
  // remains.
  AGrid->SetFixedRows(0);
  AGrid->SetRowCount(0);
  AGrid->ClearCells();
  AGrid->Options()->Columns()->SetStretch(false);
  const int cols = int(ATable.Columns.size());
  AGrid->SetColumnCount(cols);
  AGrid->SetRowCount(int(ATable.Rows.size()) + 1);
  // Comes after the row count, since the header can be fixed only once its row exists.
  AGrid->SetFixedRows(1);
  AGrid->Options()->ScrollBars()->SetShowHorizontal(cols > kScrollColumns);
  AGrid->Options()->Columns()->SetStretchColumn(-1);
  AGrid->Options()->Columns()->SetStretch(true);
  for (int c = 0; c < cols; ++c) {
    AGrid->SetColumnWidths(c, kGridColumnWidth);
    AGrid->SetCells(c, 0, ATable.Columns[c]);
  }
  for (int r = 0; r < ATable.Rows.size(); ++r) {
    const QStringList& row = ATable.Rows[r];
    // A record shorter than the header is filled up with empty cells; values beyond the last
    // column are dropped.
    for (int c = 0; c < cols; ++c)
      AGrid->SetCells(c, r + 1, c < row.size() ? row[c] : QString());
  }
  // Runs after the loop above has given the columns their base width of 120, which would otherwise
  // overwrite the stretched widths.
  AGrid->StretchColumns();
}

void TFrameOutput::ClearActivePage()
{
  switch (FPages ? FPages->ActivePageIndex() : -1) {
  case pgLastError:
    if (Usable(MemoLastError))
      MemoLastError->Lines()->Clear();
    break;
  case pgResults:
    ResetGrid(FResultsGrid);
    break;
  case pgSchema:
    ResetGrid(FSchemaGrid);
    break;
  // Messages, Output and a missing page control (-1) land here, so Clear on either of the two
  // pages empties both.
  default:
    Clear();
    break;
  }
}

void TFrameOutput::ActivateCaretLine(TMemo* AMemo)
{
  if (!OnActivateLine || !AMemo)
    return;
  // The caret's own line in the document: with the cap, line numbers shift as old lines leave.
  const int index = AMemo->TextEdit()->textCursor().block().blockNumber();
  // The editor's block number and the memo's line list are separate counts. An empty document
  // still has block 0, which is past the end if the list has no lines.
  if (index < 0 || index >= AMemo->Lines()->Count())
    return;
  const QString line = AMemo->Lines()->Strings(index).trimmed();
  if (!line.isEmpty())
    OnActivateLine(this, line);
}

void TFrameOutput::ApplyStrings()
{
  TabMessages->SetText(Tr(QStringLiteral("Messages|Mesajlar")));
  TabOutput->SetText(Tr(QStringLiteral("Output|Çıktı")));
  TabLastError->SetText(Tr(QStringLiteral("Last Error|Son Hata")));
  BtnClear->SetText(Tr(QStringLiteral("Clear|Temizle")));
  for (TMemo* memo : {MemoMessages, MemoOut, MemoLastError}) {
    memo->SetHint(Tr(kHintText));
    memo->SetShowHint(true);
  }
  // The tab items are no longer what the user sees, so their captions are copied to the pages that
  // replaced them.
  if (FPages && FPages->PageCount() >= 5) {
    FPages->Container(pgMessages)->SetText(TabMessages->Text());
    FPages->Container(pgOutput)->SetText(TabOutput->Text());
    FPages->Container(pgLastError)->SetText(TabLastError->Text());
    FPages->Container(pgResults)->SetText(Tr(QStringLiteral("Results|Sonuçlar")));
    FPages->Container(pgSchema)->SetText(Tr(QStringLiteral("Schema|Şema")));
  }
  FQueryWait.ApplyStrings();
  FSchemaWait.ApplyStrings();
}

void TFrameOutput::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  if (!ATheme)
    return;
  // Prepares the button for theme colours before PaintButton applies them.
  KitPrepareButton(BtnClear);
  PaintButton(ATheme, BtnClear, false);
  for (TMemo* memo : {MemoMessages, MemoOut, MemoLastError})
    PaintMemo(ATheme, memo);
  PaintKitPageControl(ATheme, FPages);
  PaintKitGrid(ATheme, FResultsGrid);
  PaintKitGrid(ATheme, FSchemaGrid);
}
