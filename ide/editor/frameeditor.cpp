/*
 * Joins the text memo to the IDE: breakpoint dots, the execution line, search, shortcuts, a
 * context menu and value hints. Memo callbacks enter here and leave through the frame's own hooks,
 * with updating_ set while the frame itself changes the text. Lines are 1-based in the navigation
 * and breakpoint calls and 0-based in the memo. RefreshMarkers rebuilds the dots from the
 * breakpoint source, and the find session holds the search state that the window edits. A hint
 * runs from PointerMove through a delay to OnHoverEvaluate, and comes back in AcceptHoverResult.
 */
#include "ide/editor/frameeditor.h"

#include "ide/editor/findwindow.h"
#include "ide/editor/syntaxkeywords.h"
#include "ide/model/theme.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

using namespace VirtualKeys;

// The hover box: a rounded rectangle with one line of text; it never takes the mouse.
class TEditorHoverBox : public TControl {
 public:
  explicit TEditorHoverBox(TComponent* AOwner) : TControl(AOwner) {
    Peer()->setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to what lies below; otherwise a box opening under the pointer
    // would count as leaving the memo and hide itself.
    Peer()->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetHitTest(false);
    SetVisible(false);
    SetBounds(0, 0, 240, 28);
  }
  QString Text;
  TAlphaColorValue TextColor = 0xFF111827, Fill = 0xFFFFFFF7, Stroke = 0xFFD1D5DB;
  QFont Font;
  void Paint(QPainter& p) override {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(Stroke), 1));
    p.setBrush(QColor::fromRgba(Fill));
    p.drawRoundedRect(QRectF(0.5, 0.5, Width() - 1, Height() - 1), 4, 4);
    p.setFont(Font);
    p.setPen(QColor::fromRgba(TextColor));
    p.drawText(QRectF(8, 4, Width() - 16, Height() - 8), Qt::AlignLeft | Qt::AlignVCenter, Text);
  }
};

namespace {

// The dot counts as a word character so that a qualified name such as Foo.Bar is taken whole;
// letters outside ASCII end a word.
bool IsWordChar(QChar ch) {
  const char16_t c = ch.unicode();
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
}

}  // namespace

// Grows outwards from the 0-based column in both directions, so a caret just behind a word still
// finds it. In "x := Foo.Bar;" column 6 gives p = 7, l stops at 6 and r at 13, and mid(5, 7) is
// "Foo.Bar". Dots at either end are cut off, so "Foo." gives "Foo"; with no word there the result
// is empty.
QString EditorWordAt(const QString& AText, int ACol) {
  int p = std::clamp(ACol + 1, 1, int(AText.size()) + 1);  // 1-based
  int l = p, r = p;
  while (l > 1 && IsWordChar(AText[l - 2])) --l;
  while (r <= AText.size() && IsWordChar(AText[r - 1])) ++r;
  QString w = AText.mid(l - 1, r - l).trimmed();
  while (w.endsWith(u'.')) w.chop(1);
  while (w.startsWith(u'.')) w.remove(0, 1);
  return w;
}

TFrameEditor::TFrameEditor(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 500, 400);
  rectPad_ = new TRectangle(this);
  rectPad_->SetParent(this);
  rectPad_->SetAlign(TAlignLayout::Contents);
  rectPad_->SetHitTest(false);
  rectPad_->Stroke()->SetKind(TBrushKind::None);
  rectPad_->Fill()->SetColor(ownTheme_.EditorBackground);
  lytEditor_ = new TLayout(this);
  lytEditor_->SetParent(this);
  lytEditor_->SetAlign(TAlignLayout::Client);
  lytEditor_->Margins()->SetAll(4, 4, 4, 4);
  lytEditor_->SetHitTest(true);
  memo_ = new TSyntaxMemo(this);
  memo_->SetParent(lytEditor_);
  memo_->SetAlign(TAlignLayout::Client);
  memo_->SetShowLineNumbers(true);
  memo_->SetEnableCompletion(false);
  memo_->SetEnableLiveCompletion(false);
  memo_->SetEnableSnippets(false);
  // The session is tied to the memo's model and so has to be released before it; the destructor
  // does that.
  find_ = std::make_unique<TEditorFindSession>(memo_->Model());
  memo_->OnChange = [this] { MemoChanged(); };
  memo_->OnGutterClick = [this](int line, float x) { GutterClick(line, x); };
  // Shortcuts of the frame come first; the outer hook sees only keys that HandleKey left alone.
  memo_->OnKeyDownHook = [this](quint16& key, QChar& ch, TShiftState shift) {
    if (HandleKey(key, ch, shift)) return;
    if (OnKeyDownHook) OnKeyDownHook(key, ch, shift);
  };
  memo_->OnPointerMove = [this](float x, float y) { PointerMove(x, y); };
  memo_->OnPointerLeave = [this] { HideHover(); };
  memo_->OnPointerWheel = [this] { HideHover(); };
  hoverTimer_ = std::make_unique<TEditorTimer>([this] { HoverTick(); });
  menu_ = std::make_unique<QMenu>();
  miAddWatch_ = menu_->addAction(QString());
  miViewAsForm_ = menu_->addAction(QString());
  QObject::connect(miAddWatch_, &QAction::triggered, [this] {
    if (OnAddWatch) OnAddWatch();
  });
  QObject::connect(miViewAsForm_, &QAction::triggered, [this] {
    if (OnViewAsForm) OnViewAsForm();
  });
  memo_->OnContextMenu = [this](QPoint global) {
    miViewAsForm_->setVisible(viewAsFormEnabled_);
    menu_->popup(global);
  };
  miViewAsForm_->setVisible(false);
  ApplyStrings();
}

TFrameEditor::~TFrameEditor() {
  // These callbacks capture this, so they are cleared while the frame is whole; such an event
  // during teardown then finds nothing to call.
  if (memo_) {
    memo_->OnChange = nullptr;
    memo_->OnKeyDownHook = nullptr;
    memo_->OnPointerMove = nullptr;
    memo_->OnPointerLeave = nullptr;
    memo_->OnPointerWheel = nullptr;
    memo_->OnContextMenu = nullptr;
  }
  menu_.reset();
  find_.reset();
}

// ---------------------------------------------------------------- binding and look

void TFrameEditor::SetBreakpointSource(IEditorBreakpoints* AList, const QString& AUnitName) {
  breakpoints_ = AList;
  unitName_ = AUnitName;
  // The frame's own adapter is dropped once another source is bound. breakpoints_ does not own its
  // target, so an outside source must live for as long as it is bound.
  if (!listAdapter_ || listAdapter_.get() != AList) listAdapter_.reset();
  RefreshMarkers();
}

void TFrameEditor::SetBreakpointSource(TIDEBreakpointList* AList, const QString& AUnitName) {
  if (!AList) {
    SetBreakpointSource(static_cast<IEditorBreakpoints*>(nullptr), AUnitName);
    return;
  }
  auto* current = dynamic_cast<TIDEBreakpointSource*>(listAdapter_.get());
  // An adapter for the same list is reused. A new one destroys the old, which breakpoints_ may
  // still point to, so the rebinding follows at once.
  if (!current || current->List() != AList) listAdapter_ = std::make_unique<TIDEBreakpointSource>(AList);
  SetBreakpointSource(listAdapter_.get(), AUnitName);
}

void TFrameEditor::ApplyTheme(const TIDETheme* ATheme) {
  ideTheme_ = ATheme;
  // A null theme only forgets the pointer and leaves the current colours. Otherwise the colours
  // are copied into ownTheme_, and passing that very address tells the other overload to keep
  // ideTheme_.
  if (!ATheme) return;
  ownTheme_ = TEditorTheme::FromIDETheme(*ATheme);
  ApplyTheme(&ownTheme_);
  ideTheme_ = ATheme;
  if (findDlg_) findDlg_->ApplyTheme(ATheme);
}

const TIDETheme* TFrameEditor::Theme() const { return TIDETheme::IsAlive(ideTheme_) ? ideTheme_ : nullptr; }

void TFrameEditor::ApplyTheme(const TEditorTheme* ATheme) {
  // The pointer is kept and read again when a hint is shown, so the caller's theme must outlive
  // its use here. Any address but that of ownTheme_ also unbinds the workbench theme.
  theme_ = ATheme;
  if (ATheme != &ownTheme_) ideTheme_ = nullptr;
  if (!ATheme) return;
  rectPad_->Fill()->SetColor(ATheme->EditorBackground);
  TSyntaxMemoColors c = ATheme->IsDark ? TSyntaxMemoColors::DefaultDark() : TSyntaxMemoColors::DefaultLight();
  c.Text = ATheme->IsDark ? 0xFFC8D0DB : 0xFF383A42;
  c.Selection = ATheme->IsDark ? 0xFF264F78 : 0xFFB8D7F4;
  c.Background = ATheme->EditorBackground;
  c.GutterBg = ATheme->PanelAlt;
  c.GutterText = ATheme->TextMuted;
  c.ExecHighlight = ATheme->Accent;
  memo_->ApplyColors(c);
  memo_->SetFontSize(ATheme->EditorFontSize);
  if (hoverBox_) {
    hoverBox_->Fill = ATheme->PanelAlt;
    hoverBox_->Stroke = ATheme->Border;
    hoverBox_->TextColor = ATheme->Text;
  }
  RefreshMarkers();
}

void TFrameEditor::ApplyStrings() {
  miAddWatch_->setText(EditorTr(QStringLiteral("Add Watch|İzleme ekle")));
  miViewAsForm_->setText(EditorTr(QStringLiteral("View as Form|Form olarak görüntüle")));
  if (findDlg_) findDlg_->ApplyStrings();
}

void TFrameEditor::SetViewAsFormEnabled(bool AValue) {
  viewAsFormEnabled_ = AValue;
  miViewAsForm_->setVisible(AValue);
}

void TFrameEditor::SetTabSize(int ASize) {
  tabSize_ = std::clamp(ASize, 1, 8);
  memo_->SetTabSize(tabSize_);
}

// ---------------------------------------------------------------- content

void TFrameEditor::SetContent(const QString& AText) {
  // Loading is not an edit, so updating_ keeps OnContentChanged quiet. It is cleared on an
  // exception too, since a flag left set would hide later edits from the owner.
  updating_ = true;
  try {
    memo_->SetSyntaxLanguage(GuessIsWyxObject(AText) ? TSyntaxLanguage::slWyxObject : TSyntaxLanguage::slPascal);
    memo_->SetContent(AText);
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
  RefreshMarkers();
}

void TFrameEditor::MemoChanged() {
  if (!updating_ && OnContentChanged) OnContentChanged();
  RefreshMarkers();
}

QString TFrameEditor::WatchExpression() const {
  // A selection is trimmed before the line-break test, so one that ends in a line break still
  // works, while one that spans several lines of text gives an empty expression. Without a
  // selection the word at the caret is used.
  if (memo_->SelLength() > 0) {
    const QString sel = memo_->SelText().trimmed();
    return sel.contains(u'\r') || sel.contains(u'\n') ? QString() : sel;
  }
  const TSyntaxCaret c = memo_->CaretPos();
  return EditorWordAt(memo_->LineText(c.Line), c.Col);
}

// ---------------------------------------------------------------- breakpoints and the exec line

void TFrameEditor::RefreshMarkers() {
  // Also while hidden: a hidden view must not keep the previous unit's dots.
  memo_->ClearLineMarkers();
  if (breakpoints_ && !unitName_.isEmpty()) {
    QList<int> lines;
    if (breakpoints_->LinesOf(unitName_, lines)) {
      for (const int n : lines)
        if (n >= 1 && n <= memo_->LineCount()) memo_->SetLineMarker(n - 1, TSyntaxMarkerKind::smkBreakpoint);
    } else {
      for (int n = 1; n <= memo_->LineCount(); ++n)
        if (breakpoints_->Contains(unitName_, n)) memo_->SetLineMarker(n - 1, TSyntaxMarkerKind::smkBreakpoint);
    }
  }
  memo_->SetExecHighlightLine(execLine_);
}

void TFrameEditor::SetExecLine(int ALine) {
  ALine = std::max(ALine, 0);
  if (ALine == execLine_) return;
  execLine_ = ALine;
  RefreshMarkers();
}

void TFrameEditor::ToggleBreakpointAtLine(int ALine) {
  if (!breakpoints_ || unitName_.isEmpty() || ALine <= 0) return;
  if (memo_->LineCount() > 0 && ALine > memo_->LineCount()) return;
  breakpoints_->Toggle(unitName_, ALine);
  GoToLine(ALine, true);
  RefreshMarkers();
}

void TFrameEditor::GutterClick(int ALine, float AX) {
  // The memo reports 0-based lines, hence the + 1. A click in the marker zone toggles a
  // breakpoint, one further right only moves to the line.
  if (AX < TSyntaxMemo::kMarkerZoneWidth)
    ToggleBreakpointAtLine(ALine + 1);
  else
    GoToLine(ALine + 1, true);
}

// ---------------------------------------------------------------- navigation

void TFrameEditor::GoToLine(int ALine, bool AFocus) {
  if (memo_->LineCount() <= 0) return;
  // A line out of range goes to the nearest end: in a text of 10 lines, 0 leads to 1 and 99 to 10.
  ALine = std::clamp(ALine, 1, memo_->LineCount());
  memo_->GoToLine(ALine - 1);
  if (AFocus) FocusMemo();
  RefreshMarkers();
}

void TFrameEditor::ShowGoToLine() {
  QString value = QString::number(memo_->CaretPos().Line + 1);
  if (!DialogService::InputQuery(EditorTr(QStringLiteral("Go to Line|Satıra Git")),
                                 EditorTr(QStringLiteral("Line number:|Satır numarası:")), value))
    return;
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  if (ok) GoToLine(n, true);
}

void TFrameEditor::FocusMemo() {
  if (!Visible() || !memo_->Visible()) return;
  try {
    memo_->SetFocus();
  } catch (...) {
  }
}

void TFrameEditor::ReleaseMemoFocus() {
  if (memo_->IsFocused()) memo_->Peer()->clearFocus();
}

// ---------------------------------------------------------------- find and replace

void TFrameEditor::ShowFind(bool AReplace) {
  // A selection replaces the last search text, and RecordSelection runs before the window opens
  // and takes the focus.
  if (memo_->SelLength() > 0) find_->FindText = memo_->SelText();
  find_->RecordSelection();
  // The window is created once and reused. Its callbacks pull the options first, so each action
  // runs on what the window shows now.
  if (!findDlg_) {
    findDlg_ = new TFrmIDEFind(this);
    findDlg_->OnAction = [this](TIDEFindAction a) {
      PullFindOptions();
      switch (a) {
        case TIDEFindAction::faFindNext: FindNext(true); break;
        case TIDEFindAction::faFindPrev: FindPrevious(true); break;
        case TIDEFindAction::faReplace: ReplaceCurrent(); break;
        case TIDEFindAction::faReplaceAll: ReplaceAll(); break;
      }
    };
    findDlg_->OnOptionsChanged = [this] {
      PullFindOptions();
      UpdateFindStatus();
    };
    findDlg_->ApplyTheme(Theme());
  }
  // Prepare also resets the count to 0 of 0, so UpdateFindStatus has to come later to put in the
  // real one.
  findDlg_->Prepare(AReplace, find_->FindText, find_->ReplaceText, find_->CaseSensitive, find_->Regex,
                    find_->WholeWord, find_->InSelection);
  if (TForm* owner = ParentForm()) {
    const QRectF b = owner->BoundsRect();
    findDlg_->SetBounds(float(b.x() + (b.width() - findDlg_->Width()) / 2),
                        float(b.y() + (b.height() - findDlg_->Height()) / 2), findDlg_->Width(), findDlg_->Height());
  }
  findDlg_->Show();
  PullFindOptions();
  if (OnShowFind) OnShowFind(AReplace);
  UpdateFindStatus();
  findDlg_->FocusFind();
}

void TFrameEditor::PullFindOptions() {
  if (!findDlg_) return;
  find_->FindText = findDlg_->FindText();
  find_->ReplaceText = findDlg_->ReplaceText();
  find_->CaseSensitive = findDlg_->CaseSensitive();
  find_->Regex = findDlg_->Regex();
  find_->WholeWord = findDlg_->WholeWords();
  find_->InSelection = findDlg_->InSelection();
}

void TFrameEditor::UpdateFindStatus() {
  const TEditorFindStatus s = find_->Status();
  if (findDlg_) findDlg_->SetMatchStatus(s.Current, s.Total);
  if (OnFindStatus) OnFindStatus(s);
}

void TFrameEditor::FindNext(bool AWrap) {
  if (find_->FindText.isEmpty()) return;
  QString err;
  // An empty err is reported as text not found; otherwise err holds the message to show. Focus
  // moves to the text on a hit only.
  if (!find_->FindNext(AWrap, err))
    DialogService::ShowMessage(err.isEmpty() ? EditorTr(QStringLiteral("Text not found.|Metin bulunamadı.")) : err);
  else
    FocusMemo();
  UpdateFindStatus();
}

void TFrameEditor::FindPrevious(bool AWrap) {
  if (find_->FindText.isEmpty()) return;
  QString err;
  if (!find_->FindPrevious(AWrap, err))
    DialogService::ShowMessage(err.isEmpty() ? EditorTr(QStringLiteral("Text not found.|Metin bulunamadı.")) : err);
  else
    FocusMemo();
  UpdateFindStatus();
}

void TFrameEditor::ReplaceCurrent() {
  if (find_->FindText.isEmpty()) return;
  QString err;
  updating_ = true;
  // updating_ mutes the memo's change reports during the replacement; the owner then hears of it
  // once, and only if the content revision has moved.
  const uint64_t before = memo_->ContentRevision();
  const bool replaced = find_->ReplaceCurrent(err);
  updating_ = false;
  if (replaced && memo_->ContentRevision() != before && OnContentChanged) OnContentChanged();
  if (!err.isEmpty()) DialogService::ShowMessage(err);
  UpdateFindStatus();
}

void TFrameEditor::ReplaceAll() {
  if (find_->FindText.isEmpty()) return;
  QString err;
  updating_ = true;
  const int count = find_->ReplaceAll(err);
  updating_ = false;
  // A negative count means failure, with the reason in err. Zero is a valid result: it is shown,
  // but OnContentChanged is not called.
  if (count < 0) {
    DialogService::ShowMessage(err);
    return;
  }
  if (count > 0 && OnContentChanged) OnContentChanged();
  DialogService::ShowMessage(EditorTr(QStringLiteral("%1 replacement(s).|%1 değiştirme.")).arg(count));
  UpdateFindStatus();
}

// ---------------------------------------------------------------- keys

bool TFrameEditor::HandleKey(quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  if (AKey == 0 && AKeyChar.isNull()) return false;
  const bool ctrl = AShift.Contains(ssCtrl), alt = AShift.Contains(ssAlt), shift = AShift.Contains(ssShift);
  const auto handled = [&] {
    AKey = 0;
    AKeyChar = QChar();
    return true;
  };
  if (AKey == vkTab) {
    IndentSelection(shift);
    return handled();
  }
  // Without a matching brace the key is not claimed here and falls through to the tests below.
  if (ctrl && !alt && (AKey == 221 || AKeyChar == u']') && GoToMatchingBrace()) return handled();
  if (ctrl && !alt) {
    switch (AKey) {
      case 'F':
        if (shift) return false;
        ShowFind(false);
        return handled();
      case 'H':
      case 'R': ShowFind(true); return handled();
      case 'G': ShowGoToLine(); return handled();
      // vkF1 + 4 is F5: with Ctrl it adds a watch if a handler exists, and without modifiers it
      // toggles a breakpoint further down.
      case vkF1 + 4:
        if (!OnAddWatch) return false;
        OnAddWatch();
        return handled();
      case 191:
      case 111: ToggleComment(); return handled();
      default:
        if (AKeyChar == u'/') {
          ToggleComment();
          return handled();
        }
        return false;
    }
  }
  const bool noMods = !ctrl && !alt && !shift;
  if (AKey == vkF1 + 4 && noMods) {
    ToggleBreakpointAtCaret();
    return handled();
  }
  // F3 repeats the last search, or opens the window when there is no search text yet.
  if (AKey == vkF1 + 2 && noMods) {
    if (!find_->FindText.isEmpty())
      FindNext(true);
    else
      ShowFind(false);
    return handled();
  }
  return false;
}

// ---------------------------------------------------------------- hover

void TFrameEditor::SetHoverEnabled(bool AEnabled) {
  hoverEnabled_ = AEnabled;
  if (!AEnabled) HideHover();
}

void TFrameEditor::HideHover() {
  // Clearing hoverPending_ also cancels a request already sent out: AcceptHoverResult compares
  // against it and drops the late answer.
  hoverPending_.clear();
  hoverExpr_.clear();
  hoverTimer_->Stop();
  if (hoverBox_) hoverBox_->SetVisible(false);
}

bool TFrameEditor::IsCallableAt(const QString& AWord, int ALine, int AEndCol) const {
  // A name followed by "(" is a call.
  const QString line = memo_->LineText(ALine);
  int i = AEndCol;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  if (i < line.size() && line[i] == u'(') return true;
  // A name declared as a routine anywhere in the text runs code when evaluated.
  static const QRegularExpression decl(QStringLiteral("\\b(?:procedure|function)\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
  // The last part of the name is compared as well as the whole, so Obj.Run is held callable when
  // TFoo.Run is declared. A variable that shares a routine's name is refused too, which costs no
  // more than a hint.
  const QString last = AWord.mid(AWord.lastIndexOf(u'.') + 1);
  for (int l = 0; l < memo_->LineCount(); ++l) {
    const QString text = memo_->LineText(l);
    if (!text.contains(QStringLiteral("procedure"), Qt::CaseInsensitive) &&
        !text.contains(QStringLiteral("function"), Qt::CaseInsensitive))
      continue;
    auto it = decl.globalMatch(text);
    while (it.hasNext()) {
      const QString name = it.next().captured(1);
      const QString nameLast = name.mid(name.lastIndexOf(u'.') + 1);
      if (name.compare(AWord, Qt::CaseInsensitive) == 0 || nameLast.compare(last, Qt::CaseInsensitive) == 0) return true;
    }
  }
  return false;
}

void TFrameEditor::PointerMove(float AX, float AY) {
  if (!hoverEnabled_ || memo_->IsSelecting()) {
    HideHover();
    return;
  }
  const TSyntaxCaret c = memo_->ClientToCaret(QPointF(AX, AY));
  QString word;
  const int rawLine = int(std::trunc((AY - TSyntaxMemo::kTopMargin + memo_->ScrollY()) / memo_->LineH()));
  // The row is worked out separately from the y position and scroll offset, so a pointer below the
  // last line gives no word.
  if (rawLine >= 0 && rawLine < memo_->LineCount()) {
    const QString text = memo_->LineText(c.Line);
    word = EditorWordAt(text, c.Col);
    if (!word.isEmpty() && word[0].isDigit()) word.clear();
    if (!word.isEmpty()) {
      // The search starts one word length before the column, to pass over copies further left. For
      // "Foo.Bar" in "x := Foo.Bar;" at column 6 it starts at 0 and finds 5, so the check for "("
      // begins at 12.
      const int at = text.indexOf(word, std::max(0, c.Col - int(word.size())));
      if (at >= 0 && IsCallableAt(word, c.Line, at + int(word.size()))) word.clear();
    }
  }
  if (word.isEmpty()) {
    HideHover();
    return;
  }
  hoverPt_ = QPointF(AX, AY);
  if (word.compare(hoverExpr_, Qt::CaseInsensitive) == 0 && hoverBox_ && hoverBox_->Visible()) return;
  // Moves within the same word do not restart the delay; a different word, compared without case,
  // hides the box and starts the timer anew.
  if (word.compare(hoverPending_, Qt::CaseInsensitive) != 0) {
    if (hoverBox_) hoverBox_->SetVisible(false);
    hoverExpr_.clear();
    hoverPending_ = word;
    hoverTimer_->Stop();
    hoverTimer_->Start(kHoverDelayMs);
  }
}

void TFrameEditor::HoverTick() {
  hoverTimer_->Stop();
  if (hoverEnabled_ && !hoverPending_.isEmpty() && !memo_->IsSelecting() && OnHoverEvaluate) OnHoverEvaluate(hoverPending_);
}

void TFrameEditor::AcceptHoverResult(const QString& AExpr, const QString& AValue, const QString& AError) {
  // An answer counts only while its expression is still the pending one; one for a word the
  // pointer has left is dropped.
  if (!hoverEnabled_ || AExpr.compare(hoverPending_, Qt::CaseInsensitive) != 0) return;
  if (!hoverBox_) {
    hoverBox_ = new TEditorHoverBox(this);
    hoverBox_->SetParent(this);
    if (theme_) {
      hoverBox_->Fill = theme_->PanelAlt;
      hoverBox_->Stroke = theme_->Border;
    }
  }
  QFont font;
  if (font.pixelSize() > 0 && font.pixelSize() < 8) font.setPixelSize(12);
  hoverBox_->Font = font;
  if (!AError.trimmed().isEmpty()) {
    hoverBox_->Text = AExpr + QStringLiteral(": ") + AError;
    hoverBox_->TextColor = 0xFF9CA3AF;
    hoverBox_->SetVisible(true);
    hoverBox_->Repaint();
    return;
  }
  hoverBox_->Text = AExpr + QStringLiteral(" = ") + AValue;
  hoverBox_->TextColor = theme_ ? theme_->Text : 0xFF111827;
  const float w = std::clamp(float(QFontMetricsF(font).horizontalAdvance(hoverBox_->Text)) + 24, 80.f, 420.f);
  const float h = hoverBox_->Height();
  float x = lytEditor_->Position()->X() + memo_->Position()->X() + float(hoverPt_.x());
  float y = lytEditor_->Position()->Y() + memo_->Position()->Y() + float(hoverPt_.y()) + 18;
  // The box starts 18 below the pointer and is pushed left when it would pass the right edge, but
  // never left of 4. If it does not fit below, subtracting its height and 22 puts its lower edge 4
  // above the pointer.
  if (x + w > Width() - 4) x = Width() - w - 4;
  x = std::max(x, 4.f);
  if (y + h > Height() - 4) y = y - h - 22;
  hoverBox_->SetBounds(x, y, w, h);
  hoverBox_->SetVisible(true);
  hoverBox_->BringToFront();
  hoverBox_->Repaint();
  // hoverExpr_ records what the box shows, so that PointerMove leaves it alone while the pointer
  // stays on that word.
  hoverExpr_ = AExpr;
}

QString TFrameEditor::HoverText() const { return hoverBox_ ? hoverBox_->Text : QString(); }
bool TFrameEditor::HoverVisible() const { return hoverBox_ && hoverBox_->Visible(); }

QV_CLASS(TFrameEditor, TControl)
  .Factory(ComponentFactory<TFrameEditor>())
QV_END_CLASS
