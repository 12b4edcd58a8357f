/*
 * Draws and edits text on a fixed character grid: the model holds the text, caret, selection and
 * undo, and the memo turns keys and mouse into model calls and columns into pixels. An edit comes
 * back through the model's listener, which marks lines, and its OnChange, which runs AfterEdit;
 * after a caret call the memo runs AfterCaretMove itself. Both end in InvalidateChanges, which
 * compares the present state with what Paint last saved and asks for the rows that differ. The
 * completion popup and the snippet tab stops are offered a key before plain editing is.
 */
#include "ide/editor/syntaxmemo.h"

#include "ide/editor/completionlist.h"
#include "platform/os/clipboard.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace VirtualKeys;

namespace {

// Divides by ten until a single digit is left, so 0 gives 1, 99 gives 2 and 1000 gives 4.
int DecimalDigits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

bool IsOpenBracket(QChar c) { return c == u'(' || c == u'[' || c == u'{'; }
bool IsCloseBracket(QChar c) { return c == u')' || c == u']' || c == u'}'; }
QChar Partner(QChar c) {
  switch (c.unicode()) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    // Reached for a closing brace: TryMatchBrace passes in nothing but a character already tested
    // as a bracket.
    default: return u'{';
  }
}

QString LeadingIndent(const QString& s) {
  int i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  return s.left(i);
}

}  // namespace

// Events the peer does not forward: the wheel, input-method commits, Tab (which Qt would use to
// move the focus) and the platform's double click (a second press).
class TSyntaxMemo::PeerFilter : public QObject {
 public:
  explicit PeerFilter(TSyntaxMemo* memo) : memo_(memo) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        TShiftState s;
        if (w->modifiers() & Qt::ShiftModifier) s.Include(ssShift);
        // Some wheels and modifier combinations report the turn on the horizontal axis, leaving y
        // at 0; that value is then used instead. Which way the text scrolls is decided by Shift in
        // MouseWheel, not by the axis reported here.
        const int delta = w->angleDelta().y() != 0 ? w->angleDelta().y() : w->angleDelta().x();
        memo_->MouseWheel(s, delta);
        e->accept();
        return true;
      }
      case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(e);
        // Only committed text goes in. While a composition is still in progress the commit string
        // is empty and the event is swallowed without a change.
        if (!im->commitString().isEmpty() && !memo_->ReadOnly()) memo_->InsertText(im->commitString());
        e->accept();
        return true;
      }
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return false;
        quint16 key = vkTab;
        QChar ch = u'\t';
        TShiftState s;
        // Qt reports Shift+Tab as Key_Backtab, so that key alone is enough to set ssShift.
        if (k->modifiers() & Qt::ShiftModifier || k->key() == Qt::Key_Backtab) s.Include(ssShift);
        if (k->modifiers() & Qt::ControlModifier) s.Include(ssCtrl);
        if (k->modifiers() & Qt::AltModifier) s.Include(ssAlt);
        memo_->KeyDown(key, ch, s);
        // KeyDown takes the key and the character by reference and clears both when it has used
        // them. Only then is the event swallowed; otherwise it goes on to the peer, where Tab may
        // still move the focus.
        k->setAccepted(key == 0 && ch.isNull());
        return k->isAccepted();
      }
      case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        TShiftState s;
        // Qt sends this event in place of the second press, so it is passed on as a press. Without
        // it RegisterClick would miss one click of a double or triple click.
        s.Include(ssLeft);
        s.Include(ssDouble);
        if (m->modifiers() & Qt::ShiftModifier) s.Include(ssShift);
        memo_->MouseDown(mbLeft, s, float(m->position().x()), float(m->position().y()));
        e->accept();
        return true;
      }
      default: return false;
    }
  }

 private:
  TSyntaxMemo* memo_;
};

TSyntaxMemo::TSyntaxMemo(TComponent* AOwner) : TControl(AOwner) {
  QWidget* peer = Peer();
  peer->setFocusPolicy(Qt::StrongFocus);
  peer->setCursor(Qt::IBeamCursor);
  peer->setAttribute(Qt::WA_InputMethodEnabled);
  // Tells Qt not to erase the background first. Paint must therefore fill the whole area it is
  // asked for before it draws, which its first fillRect does.
  peer->setAttribute(Qt::WA_OpaquePaintEvent);
  filter_ = std::make_unique<PeerFilter>(this);
  peer->installEventFilter(filter_.get());
  // DoEnter starts this timer and DoExit stops it. A tick flips the caret and goes through
  // InvalidateChanges, so with nothing else pending a blink does not repaint the whole control.
  caretTimer_ = std::make_unique<TEditorTimer>([this] {
    caretVisible_ = !caretVisible_;
    InvalidateChanges();
  });
  listener_ = model_.AddTextChangeListener([this](const TSyntaxTextChange& c) {
    // When the number of lines changes, everything below moves, so the range runs to INT_MAX.
    // Otherwise it ends at the last line whose colours changed, or the last line replaced if that
    // is further down: one line replaced at 4 with recolouring down to 9 marks 4 to 9.
    const int last = c.RemovedLines != c.InsertedLines ? INT_MAX : std::max(c.LastRestyledLine, c.FirstLine + c.InsertedLines - 1);
    MarkLines(c.FirstLine, last);
  });
  model_.OnChange = [this] {
    // SetText and SetContent raise this flag and call AfterEdit themselves, after resetting the
    // scroll position and the tab stops.
    if (inModelUpdate_) return;
    AfterEdit();
  };
  popup_ = new TSyntaxCompletionList(this);
  popup_->SetVisible(false);
  popup_->SetHitTest(false);
  popup_->SetOpacity(0);
  popup_->OnAccept = [this] { AcceptCompletion(); };
  keywordCompleter_ = std::make_shared<TSyntaxKeywordCompleter>(&model_);
  textCompleter_ = std::make_shared<TSyntaxTextCompleter>(&model_);
  snippetCompleter_ = std::make_shared<TSyntaxSnippetCompleter>();
  AddCompleter(keywordCompleter_);
  AddCompleter(textCompleter_);
  AddCompleter(snippetCompleter_);
  UpdateMetrics();
  SetBounds(0, 0, 320, 200);
}

TSyntaxMemo::~TSyntaxMemo() {
  HideCompletion();
  completers_.clear();
  if (filter_) Peer()->removeEventFilter(filter_.get());
  // The listener and OnChange both capture this, so they are detached here, before the members
  // they use are destroyed.
  model_.RemoveTextChangeListener(listener_);
  model_.OnChange = nullptr;
}

// ---------------------------------------------------------------- completion and snippets

void TSyntaxMemo::AddCompleter(const ISyntaxCompleterPtr& ACompleter) {
  if (!ACompleter || std::find(completers_.begin(), completers_.end(), ACompleter) != completers_.end()) return;
  completers_.push_back(ACompleter);
}

void TSyntaxMemo::RemoveCompleter(const ISyntaxCompleterPtr& ACompleter) { std::erase(completers_, ACompleter); }

bool TSyntaxMemo::IsCompletionVisible() const { return popup_ && popup_->Visible(); }

// Walks left from the caret over ASCII letters, digits and underscores and returns what it passed.
// With the caret at the end of "foo.ba" it stops at the dot and gives "ba"; straight after a dot
// or a space the result is empty.
QString TSyntaxMemo::WordPrefixAtCaret() const {
  const TSyntaxCaret c = model_.Caret();
  const QString line = model_.LineText(c.Line);
  int i = c.Col;
  while (i > 0) {
    const char16_t ch = line[i - 1].unicode();
    if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_')) break;
    --i;
  }
  return line.mid(i, c.Col - i);
}

// Can be called when nothing is shown. It also empties completionItems_ and the prefix length, so
// a caller that still needs either must copy it first, as AcceptCompletion does.
void TSyntaxMemo::HideCompletion() {
  if (!popup_) return;
  popup_->SetVisible(false);
  popup_->SetHitTest(false);
  popup_->SetOpacity(0);
  popup_->SetParent(nullptr);
  popup_->SetRows({});
  completionItems_.clear();
  completionPrefixLen_ = 0;
}

void TSyntaxMemo::ShowCompletion(bool AForce) {
  if (!enableCompletion_ || ReadOnly()) {
    HideCompletion();
    return;
  }
  TSyntaxCompleteContext ctx{WordPrefixAtCaret(), model_.Caret(), model_.LineText(model_.Caret().Line)};
  // Live typing asks without force and needs a prefix to filter by. Ctrl+Space and a typed dot use
  // force, so the list can open with nothing typed yet.
  if (!AForce && ctx.Prefix.isEmpty()) {
    HideCompletion();
    return;
  }
  completionItems_ = CollectCompletions(completers_, ctx, enableSnippets_, snippetCompleter_.get());
  if (completionItems_.empty()) {
    HideCompletion();
    return;
  }
  // Kept for AcceptCompletion, which replaces this many characters to the left of the caret with
  // the chosen item.
  completionPrefixLen_ = int(ctx.Prefix.size());
  QStringList rows;
  for (const TSyntaxCompletionItem& it : completionItems_) rows.append(CompletionRowText(it));
  popup_->SetLook(font_, colors_);
  popup_->SetRows(rows);
  popup_->SetParent(this);
  const QPointF p = CaretToPoint(model_.Caret());
  // The popup opens one row below the caret and is moved left or up to stay inside the memo. In a
  // memo 400 wide a popup 250 wide starts no further right than 150; in a memo smaller than the
  // popup it starts at 0. Near the bottom edge it can cover the caret's own row.
  const float x = std::min(float(p.x()), std::max(0.f, Width() - TSyntaxCompletionList::kWidth));
  const float y = std::min(float(p.y()) + lineH_, std::max(0.f, Height() - TSyntaxCompletionList::kHeight));
  popup_->SetBounds(x, y, TSyntaxCompletionList::kWidth, TSyntaxCompletionList::kHeight);
  popup_->SetHitTest(true);
  popup_->SetOpacity(1);
  popup_->SetVisible(true);
  popup_->BringToFront();
}

void TSyntaxMemo::AcceptCompletion() {
  if (!IsCompletionVisible()) return;
  const int index = popup_->ItemIndex();
  if (index < 0 || index >= int(completionItems_.size())) {
    HideCompletion();
    return;
  }
  // The item is copied by value because HideCompletion clears the list it lives in.
  const TSyntaxCompletionItem item = completionItems_[size_t(index)];
  const int prefixLen = completionPrefixLen_;
  HideCompletion();
  if (item.Kind == TSyntaxCompletionKind::sckSnippet) {
    ExpandSnippet(item.InsertText, prefixLen);
    return;
  }
  if (prefixLen > 0) {
    const TSyntaxCaret c = model_.Caret();
    // The typed prefix is selected so that the inserted text takes its place. The max keeps the
    // start on the line if the caret now has fewer than prefixLen characters before it.
    model_.SelectRange({c.Line, std::max(0, c.Col - prefixLen)}, c);
  }
  InsertText(item.InsertText);
}

void TSyntaxMemo::ExpandSnippet(const QString& ABody, int APrefixLen) {
  ClearTabStops();
  const TSnippetExpansion ex = ExpandSnippetBody(ABody);
  if (APrefixLen > 0) {
    const TSyntaxCaret c = model_.Caret();
    model_.SelectRange({c.Line, std::max(0, c.Col - APrefixLen)}, c);
  }
  // Read after the prefix has been selected, so it is the offset at which the snippet's first
  // character will stand.
  const int base = model_.SelStart();
  InsertText(NormalizeLineBreaks(ex.Text));
  // Positions in the inserted text count each line break as two characters.
  std::vector<int> breaksBefore(size_t(ex.Text.size()) + 1, 0);
  // breaksBefore[i] is the number of line breaks in the first i characters. In "begin\nx" the x is
  // at 6 with one break before it, so its stop lands at base + 7, the offset it has once the break
  // is stored as CR LF. The extra entry at the end serves a stop placed after the last character.
  for (qsizetype i = 0; i < ex.Text.size(); ++i) breaksBefore[size_t(i + 1)] = breaksBefore[size_t(i)] + (ex.Text[i] == u'\n');
  tabStops_.clear();
  for (const auto& [n, stop] : ex.Stops) {
    (void)n;
    tabStops_.push_back({base + stop.Start + breaksBefore[size_t(stop.Start)], stop.Len});
  }
  if (!tabStops_.empty()) {
    tabStopIndex_ = 0;
    SelectTabStop(tabStops_.front());
  }
}

void TSyntaxMemo::SelectTabStop(const TSyntaxTabStop& AStop) {
  SelectRange(model_.OffsetToCaret(AStop.Start), model_.OffsetToCaret(AStop.Start + AStop.Len));
}

// ExpandSnippet has already selected stop 0, so the first Tab goes to stop 1. Moving past the last
// stop forgets them all and returns false, which lets KeyDown carry on with Tab as a normal key.
bool TSyntaxMemo::NextTabStop() {
  if (tabStops_.empty()) return false;
  ++tabStopIndex_;
  if (tabStopIndex_ >= int(tabStops_.size())) {
    ClearTabStops();
    return false;
  }
  SelectTabStop(tabStops_[size_t(tabStopIndex_)]);
  return true;
}

void TSyntaxMemo::ClearTabStops() {
  tabStops_.clear();
  tabStopIndex_ = -1;
}

bool TSyntaxMemo::HandleCompletionKey(quint16& AKey, QChar& AKeyChar, TShiftState) {
  switch (AKey) {
    case vkTab:
    case vkReturn: AcceptCompletion(); break;
    case vkEscape: HideCompletion(); break;
    case vkUp: popup_->SetItemIndex(std::max(0, popup_->ItemIndex() - 1)); break;
    case vkDown: popup_->SetItemIndex(popup_->ItemIndex() + 1); break;
    default: return false;
  }
  // The key counts as used even if AcceptCompletion found no row to accept, so Return or Tab in an
  // open popup does not also edit the text.
  AKey = 0;
  AKeyChar = QChar();
  return true;
}

// ---------------------------------------------------------------- metrics and scrolling

void TSyntaxMemo::UpdateMetrics() {
  font_ = QFont();
  font_.setFamilies({fontFamily_, QStringLiteral("DejaVu Sans Mono")});
  font_.setStyleHint(QFont::Monospace);
  font_.setFixedPitch(true);
  // QFont does not accept a pixel size of 0 or less, hence the floor of 1 after rounding.
  font_.setPixelSize(std::max(1, int(std::lround(fontSize_))));
  const QFontMetricsF fm(font_);
  // The advance of one letter stands for every column, which holds only with a fixed-pitch font.
  // The floor of 1 keeps the divisions by charW_ defined.
  charW_ = float(std::max<qreal>(fm.horizontalAdvance(QStringLiteral("W")), 1));
  lineH_ = float(std::max<qreal>(fm.height(), fontSize_) * 1.15);
  ascent_ = float(fm.ascent());
  gutterFont_ = font_;
  gutterFont_.setPixelSize(std::max(1, int(std::lround(fontSize_ * 0.92))));
  gutterAscent_ = float(QFontMetricsF(gutterFont_).ascent());
  // Both caches hold static text prepared with the old fonts, so they are emptied whenever the
  // fonts are rebuilt.
  painted_.clear();
  gutterNumbers_.clear();
  UpdateGutterWidth();
}

void TSyntaxMemo::UpdateGutterWidth() {
  const int digits = DecimalDigits(std::max(model_.LineCount(), 1));
  gutterDigits_ = digits;
  // Room for at least two digits plus 30 pixels for the marker zone and the margins. With charW_
  // at 8, 50 lines give 46 and 1000 lines give 62. The two-digit minimum keeps the text from
  // shifting when the tenth line is added.
  gutterW_ = float(std::max(digits, 2)) * charW_ + 18 + 12;
}

float TSyntaxMemo::MaxScrollY() const {
  // The last row may stop 8 pixels above the bottom edge: 100 lines of 20 in a height of 400
  // scroll as far as 1608. Text that fits gives 0, so ClampScroll always has a valid range.
  return std::max(0.f, float(model_.LineCount()) * lineH_ - Height() + 8);
}

float TSyntaxMemo::MaxScrollX() const {
  return std::max(0.f, float(model_.LongestLineLength()) * charW_ - std::max(Width() - TextLeft(), charW_));
}

void TSyntaxMemo::ClampScroll() {
  scrollY_ = std::clamp(scrollY_, 0.f, MaxScrollY());
  scrollX_ = std::clamp(scrollX_, 0.f, MaxScrollX());
}

void TSyntaxMemo::SetScrollY(float AValue) {
  scrollY_ = AValue;
  ClampScroll();
  Invalidate();
}

void TSyntaxMemo::EnsureCaretVisible() {
  const TSyntaxCaret c = model_.Caret();
  const float vh = std::max(Height() - 8, lineH_);
  const float cy = float(c.Line) * lineH_;
  if (scrollY_ > cy)
    scrollY_ = cy;
  else if (cy + lineH_ > scrollY_ + vh)
    scrollY_ = cy + lineH_ - vh;
  const float vw = std::max(Width() - TextLeft(), charW_);
  const float cx = float(c.Col) * charW_;
  if (scrollX_ > cx)
    scrollX_ = cx;
  else if (cx + charW_ > scrollX_ + vw)
    scrollX_ = cx + charW_ - vw;
  ClampScroll();
}

QPointF TSyntaxMemo::CaretToPoint(TSyntaxCaret ACaret) const {
  const TSyntaxCaret c = model_.ClampCaret(ACaret);
  return {TextLeft() + float(c.Col) * charW_ - scrollX_, float(c.Line) * lineH_ + kTopMargin - scrollY_};
}

TSyntaxCaret TSyntaxMemo::ClientToCaret(QPointF p) const {
  const int line = int(std::trunc((float(p.y()) - kTopMargin + scrollY_) / lineH_));
  // The 0.3 moves the switch to the next column to 70 percent of a cell. With cells 10 wide, a
  // point 16 into the text gives column 1 and a point 18 into it gives column 2. Points outside
  // the text are brought back by ClampCaret.
  int col = int(std::trunc((float(p.x()) - TextLeft() + scrollX_) / charW_ + 0.3f));
  if (col < 0) col = 0;
  return model_.ClampCaret({line, col});
}

QRectF TSyntaxMemo::CaretRect() const {
  const QPointF p = CaretToPoint(model_.Caret());
  return QRectF(p.x(), p.y(), 1.5, lineH_);
}

QRectF TSyntaxMemo::LineRect(int ALine) const {
  const int l = std::clamp(ALine, 0, model_.LineCount() - 1);
  const float y = float(l) * lineH_ + kTopMargin - scrollY_;
  return QRectF(QPointF(TextLeft(), y), QPointF(Width(), y + lineH_));
}

void TSyntaxMemo::Resize() {
  ClampScroll();
  TControl::Resize();
}

void TSyntaxMemo::Invalidate() {
  // The flag stays set when the memo is hidden or has no size, so the next InvalidateChanges on a
  // visible memo repaints it all.
  dirtyAll_ = true;
  lastUpdateRect_ = QRectF();
  if (Visible() && Width() > 0 && Height() > 0) Repaint();
}

// Grows the pending range to cover AFirst to ALast. An empty range, such as the 0 to -1 saved when
// nothing was selected, is ignored.
void TSyntaxMemo::MarkLines(int AFirst, int ALast) {
  if (ALast < AFirst) return;
  if (dirtyLast_ < dirtyFirst_) {
    // The pending range is empty here and must be replaced rather than merged: its resting value
    // is 0 to -1, and a min with that 0 would drag in every row from the top.
    dirtyFirst_ = AFirst;
    dirtyLast_ = ALast;
  } else {
    dirtyFirst_ = std::min(dirtyFirst_, AFirst);
    dirtyLast_ = std::max(dirtyLast_, ALast);
  }
}

void TSyntaxMemo::InvalidateChanges() {
  if (!Visible() || Width() <= 0 || Height() <= 0) return;
  // A changed scroll offset or gutter width moves every row, so marking single lines would leave
  // the others in their old place.
  if (dirtyAll_ || scrollX_ != paintedScrollX_ || scrollY_ != paintedScrollY_ || gutterW_ != paintedGutterW_) {
    Invalidate();
    return;
  }
  // The caret, the selection and the brackets as painted, and as they are now.
  const int caretLine = model_.ClampCaret(model_.Caret()).Line;
  // Old and new positions are both marked: the old rows must be redrawn to remove the caret,
  // selection or bracket fill, the new ones to show it.
  MarkLines(paintedCaretLine_, paintedCaretLine_);
  MarkLines(caretLine, caretLine);
  MarkLines(paintedSelFirst_, paintedSelLast_);
  TSyntaxCaret s, e;
  if (model_.GetSelection(s, e)) MarkLines(s.Line, e.Line);
  for (int l : {paintedBraceA_, paintedBraceB_})
    if (l >= 0) MarkLines(l, l);
  if (hasBrace_) {
    MarkLines(braceA_.Line, braceA_.Line);
    MarkLines(braceB_.Line, braceB_.Line);
  }
  if (dirtyLast_ < dirtyFirst_) return;
  const float top = std::max(0.f, float(dirtyFirst_) * lineH_ + kTopMargin - scrollY_);
  // If the range reaches the last line, the update runs to the bottom edge, so that rows left over
  // from deleted lines are cleared as well. INT_MAX also takes this branch, which avoids adding 1
  // to it.
  const float bottom = dirtyLast_ >= model_.LineCount() - 1 || dirtyLast_ == INT_MAX
                           ? Height()
                           : std::min(Height(), float(dirtyLast_ + 1) * lineH_ + kTopMargin - scrollY_);
  if (bottom <= top) {
    // The marked rows are out of view, so no paint will follow to reset the range. It is dropped
    // here, since scrolling to them repaints everything anyway.
    dirtyFirst_ = 0;
    dirtyLast_ = -1;
    return;
  }
  lastUpdateRect_ = QRectF(0, top, Width(), bottom - top);
  Peer()->update(lastUpdateRect_.toAlignedRect());
}

// ---------------------------------------------------------------- properties

void TSyntaxMemo::SetFontSize(float AValue) {
  // Clamped before the comparison, so asking for a still larger font at the maximum does no work.
  AValue = std::clamp(AValue, kMinFontSize, kMaxFontSize);
  if (AValue == fontSize_) return;
  fontSize_ = AValue;
  UpdateMetrics();
  ClampScroll();
  Invalidate();
}

void TSyntaxMemo::SetSyntaxLanguage(TSyntaxLanguage ALanguage) {
  if (ALanguage == model_.Language()) return;
  model_.SetLanguage(ALanguage);
  Invalidate();
}

void TSyntaxMemo::SetShowLineNumbers(bool AValue) {
  if (AValue == showLineNumbers_) return;
  showLineNumbers_ = AValue;
  UpdateGutterWidth();
  Invalidate();
}

void TSyntaxMemo::ApplyColors(const TSyntaxMemoColors& AColors) {
  colors_ = AColors;
  Invalidate();
}

// This line number counts from 1, unlike marker and diagnostic lines, which count from 0.
// PaintGutter draws no band for 0 or a negative value.
void TSyntaxMemo::SetExecHighlightLine(int ALine) {
  execLine_ = ALine;
  Invalidate();
}

// ---------------------------------------------------------------- text and caret

void TSyntaxMemo::SetText(const QString& AText) {
  // With the model's change callback muted, the host gets its OnChange from the AfterEdit below,
  // when the scroll position and the tab stops already belong to the new text.
  inModelUpdate_ = true;
  model_.SetText(AText);
  inModelUpdate_ = false;
  scrollX_ = scrollY_ = 0;
  ClearTabStops();
  AfterEdit();
}

void TSyntaxMemo::SetContent(const QString& AText) {
  inModelUpdate_ = true;
  model_.SetContent(AText);
  inModelUpdate_ = false;
  scrollX_ = scrollY_ = 0;
  ClearTabStops();
  AfterEdit();
}

// Runs after a change to the text. The host's OnChange is called before InvalidateChanges, so
// scrolling or markers the host sets there are taken into account, and InvalidateChanges comes
// last because it compares the final scroll and gutter width with the painted ones.
void TSyntaxMemo::AfterEdit() {
  UpdateGutterWidth();
  TryMatchBrace();
  EnsureCaretVisible();
  if (OnChange) OnChange();
  InvalidateChanges();
}

void TSyntaxMemo::SetCaret(TSyntaxCaret ACaret, bool AExtend) {
  model_.SetCaret(ACaret, AExtend);
  AfterCaretMove();
}

void TSyntaxMemo::AfterCaretMove() {
  // A moved caret is shown at once, even if the blink was in its hidden half.
  caretVisible_ = true;
  ClearTabStops();
  TryMatchBrace();
  EnsureCaretVisible();
  InvalidateChanges();
}

void TSyntaxMemo::SetSelStart(int AValue) {
  model_.SetSelStart(AValue);
  AfterCaretMove();
}

void TSyntaxMemo::SetSelLength(int AValue) {
  model_.SetSelLength(AValue);
  AfterCaretMove();
}

// Does the work of AfterCaretMove except for clearing the tab stops. SelectTabStop relies on that:
// going through AfterCaretMove would empty tabStops_ on the first step of a snippet.
void TSyntaxMemo::SelectRange(TSyntaxCaret AStart, TSyntaxCaret AEnd) {
  model_.SelectRange(AStart, AEnd);
  caretVisible_ = true;
  TryMatchBrace();
  EnsureCaretVisible();
  InvalidateChanges();
}

void TSyntaxMemo::SelectAll() {
  const int last = model_.LineCount() - 1;
  // EnsureCaretVisible is left out on purpose of the view: selecting everything puts the caret at
  // the end, and the visible part of the text stays where it was.
  model_.SelectRange({0, 0}, {last, model_.LineLength(last)});
  caretVisible_ = true;
  TryMatchBrace();
  Invalidate();
}

void TSyntaxMemo::InsertText(const QString& AText) { model_.InsertText(AText); }

void TSyntaxMemo::Undo() {
  if (ReadOnly() || !model_.CanUndo()) return;
  HideCompletion();
  // Tab stops are plain offsets into the text and would point at other characters once the step is
  // undone.
  ClearTabStops();
  model_.Undo();
}

void TSyntaxMemo::Redo() {
  if (ReadOnly() || !model_.CanRedo()) return;
  HideCompletion();
  ClearTabStops();
  model_.Redo();
}

void TSyntaxMemo::CopySelectedLines(int ADelta) { model_.CopySelectedLines(ADelta); }
void TSyntaxMemo::MoveSelectedLines(int ADelta) { model_.MoveSelectedLines(ADelta); }
void TSyntaxMemo::ToggleComment() { model_.ToggleComment(); }
void TSyntaxMemo::IndentSelection(bool AUnindent) { model_.IndentSelection(AUnindent); }

bool TSyntaxMemo::FindNext(const QString& AText, bool ACaseSensitive, bool AWrap) {
  const bool found = model_.FindNext(AText, ACaseSensitive, AWrap);
  if (found) AfterCaretMove();
  return found;
}

bool TSyntaxMemo::Replace(const QString& AFind, const QString& AReplace, bool ACaseSensitive) {
  return model_.Replace(AFind, AReplace, ACaseSensitive);
}

// ---------------------------------------------------------------- markers, diagnostics, braces

void TSyntaxMemo::SetLineMarker(int ALine, TSyntaxMarkerKind AKind) {
  // Lines without a marker have no entry, and LineMarker reports smkNone for them, so setting
  // smkNone erases.
  if (AKind == TSyntaxMarkerKind::smkNone)
    markers_.erase(ALine);
  else
    markers_[ALine] = AKind;
  Invalidate();
}

TSyntaxMarkerKind TSyntaxMemo::LineMarker(int ALine) const {
  auto it = markers_.find(ALine);
  return it == markers_.end() ? TSyntaxMarkerKind::smkNone : it->second;
}

void TSyntaxMemo::ClearLineMarkers() {
  markers_.clear();
  Invalidate();
}

void TSyntaxMemo::SetDiagnostics(const std::vector<TSyntaxDiagnostic>& AItems) {
  diagnostics_ = AItems;
  SyncDiagnosticMarkers();
  Invalidate();
}

void TSyntaxMemo::ClearDiagnostics() {
  diagnostics_.clear();
  SyncDiagnosticMarkers();
  Invalidate();
}

// Rebuilds the error and warning markers from diagnostics_; any marker of those two kinds is
// removed first, including one set through SetLineMarker. Bookmarks, breakpoints and the exec
// marker keep their line. An error wins over a warning on the same line in whichever order they
// come, and other severities get no marker.
void TSyntaxMemo::SyncDiagnosticMarkers() {
  using K = TSyntaxMarkerKind;
  std::erase_if(markers_, [](const auto& m) { return m.second == K::smkError || m.second == K::smkWarning; });
  for (const TSyntaxDiagnostic& d : diagnostics_) {
    K kind;
    if (d.Severity == TSyntaxDiagSeverity::sdsError)
      kind = K::smkError;
    else if (d.Severity == TSyntaxDiagSeverity::sdsWarning)
      kind = K::smkWarning;
    else
      continue;
    const K old = LineMarker(d.Line);
    if (old == K::smkBookmark || old == K::smkBreakpoint || old == K::smkExec) continue;
    if (old == K::smkError && kind == K::smkWarning) continue;
    markers_[d.Line] = kind;
  }
}

bool TSyntaxMemo::TryMatchBrace() {
  hasBrace_ = false;
  const TSyntaxCaret caret = model_.Caret();
  const QString s = model_.LineText(caret.Line);
  const int c = caret.Col;
  if (c < s.size() && (IsOpenBracket(s[c]) || IsCloseBracket(s[c])))
    braceA_ = {caret.Line, c};
  else if (c + 1 < s.size() && IsOpenBracket(s[c + 1]))
    braceA_ = {caret.Line, c + 1};
  else
    return false;
  const QChar open = model_.LineText(braceA_.Line)[braceA_.Col];
  const bool forward = IsOpenBracket(open);
  const QChar self = open, other = Partner(open);
  // Walk the lines from the bracket itself; line breaks hold no brackets.
  int depth = 0;
  int line = braceA_.Line, col = braceA_.Col;
  const int count = model_.LineCount();
  // The walk begins on the bracket itself, so depth becomes 1 at the first step. In "(a(b))" from
  // column 0, the bracket at 2 makes depth 2, the one at 4 brings it back to 1, and the one at 5
  // is met at depth 1 and is the match. Only the same pair of characters is counted. With no match
  // the walk runs to the end or start of the text, and hasBrace_ stays false.
  while (line >= 0 && line < count) {
    const QString text = model_.LineText(line);
    if (forward) {
      for (; col < text.size(); ++col) {
        if (text[col] == self) {
          ++depth;
        } else if (text[col] == other) {
          if (depth == 1) {
            braceB_ = {line, col};
            hasBrace_ = true;
            return true;
          }
          --depth;
        }
      }
      ++line;
      col = 0;
    } else {
      for (; col >= 0; --col) {
        if (text[col] == self) {
          ++depth;
        } else if (text[col] == other) {
          if (depth == 1) {
            braceB_ = {line, col};
            hasBrace_ = true;
            return true;
          }
          --depth;
        }
      }
      --line;
      // An empty line gives -1 here, so the inner loop is skipped and the walk goes on to the line
      // above.
      if (line >= 0) col = model_.LineLength(line) - 1;
    }
  }
  return false;
}

bool TSyntaxMemo::GoToMatchingBrace() {
  if (!TryMatchBrace()) return false;
  // SetCaret matches again from the new position, so braceA_ and braceB_ change places and a
  // second call returns to the first bracket.
  SetCaret(braceB_, false);
  return true;
}

// ---------------------------------------------------------------- painting

void TSyntaxMemo::Paint(QPainter& p) {
  if (Width() <= 0 || Height() <= 0) return;
  const float w = Width(), h = Height();
  const float left = TextLeft();
  // Only the part asked for: the painter's clip, or the region of the paint event.
  QRectF area(0, 0, w, h);
  // A clip set on the painter comes first. In a paint event the region to redraw is only in the
  // engine's system clip, which hasClipping does not report.
  if (p.hasClipping())
    area = area.intersected(p.clipBoundingRect());
  else if (p.paintEngine() && !p.paintEngine()->systemClip().isEmpty())
    area = area.intersected(QRectF(p.paintEngine()->systemClip().boundingRect()));
  p.save();
  p.setClipRect(area, Qt::IntersectClip);
  p.fillRect(area, ToQColor(colors_.Background));
  int first = std::max(0, int(std::trunc((scrollY_ - 4) / lineH_)) - 1);
  int last = std::min(model_.LineCount() - 1, int(std::trunc((scrollY_ + h) / lineH_)) + 1);
  first = std::max(first, int(std::trunc((float(area.top()) - kTopMargin + scrollY_) / lineH_)) - 1);
  last = std::min(last, int(std::trunc((float(area.bottom()) - kTopMargin + scrollY_) / lineH_)) + 1);
  TSyntaxCaret selS, selE;
  const bool hasSel = model_.GetSelection(selS, selE);

  if (showLineNumbers_) {
    p.save();
    p.setClipRect(QRectF(0, 0, gutterW_, h), Qt::IntersectClip);
    PaintGutter(p, first, last);
    p.restore();
  }

  p.save();
  p.setClipRect(QRectF(QPointF(left, 0), QPointF(w, h)), Qt::IntersectClip);
  // Fills go down before the text so the glyphs stay on top. The selection is filled after the
  // brackets and covers them where they meet.
  if (hasBrace_) {
    for (TSyntaxCaret b : {braceA_, braceB_}) {
      const QPointF pt = CaretToPoint(b);
      p.fillRect(QRectF(pt.x(), pt.y(), charW_, lineH_), ToQColor(kBraceMatchFill));
    }
  }
  p.setFont(font_);
  for (int i = first; i <= last; ++i) {
    const float y = float(i) * lineH_ + kTopMargin - scrollY_;
    const QString line = model_.LineText(i);
    if (hasSel && selS.Line <= i && selE.Line >= i) {
      // The first line of the selection starts at its column and the last ends at its column;
      // lines between are filled from 0 to their full length.
      const int c1 = i == selS.Line ? selS.Col : 0;
      const int c2 = i == selE.Line ? selE.Col : int(line.size());
      if (c1 < c2) {
        p.fillRect(QRectF(QPointF(left + float(c1) * charW_ - scrollX_, y),
                          QPointF(left + float(c2) * charW_ - scrollX_, y + lineH_)),
                   ToQColor(colors_.Selection));
      } else if (selS.Line != selE.Line && line.isEmpty()) {
        // An empty line inside a selection has no characters to fill, so a half column shows that
        // it is selected.
        p.fillRect(QRectF(QPointF(left - scrollX_, y), QPointF(left - scrollX_ + charW_ * 0.5f, y + lineH_)),
                   ToQColor(colors_.Selection));
      }
    }
    const PaintedLine& pl = PaintedLineAt(i);
    for (const PaintedPiece& piece : pl.Pieces) {
      // Each piece on its own column, so a fallback glyph never shifts the grid.
      const float x0 = left + float(piece.StartCol) * charW_ - scrollX_;
      // Stopping at the first piece past the right edge relies on the pieces being in column
      // order, which they take from the tokens.
      if (x0 > w) break;
      // Kind 255 marks text of a line without tokens. Colours are looked up at each paint and not
      // cached, so ApplyColors can leave painted_ alone.
      p.setPen(ToQColor(piece.Kind == TSyntaxTokenKind(255) ? colors_.Text : colors_.TokenColor(piece.Kind)));
      p.drawStaticText(QPointF(x0, y), piece.Text);
    }
  }
  PaintDiagnostics(p, first, last);
  if (IsFocused() && caretVisible_ && !ReadOnly()) {
    const QPointF pt = CaretToPoint(model_.Caret());
    QPen pen(ToQColor(colors_.Caret));
    pen.setWidthF(1.5);
    p.setPen(pen);
    p.drawLine(QPointF(pt.x(), pt.y() + 1), QPointF(pt.x(), pt.y() + lineH_ - 2));
  }
  p.restore();
  p.restore();
  // Remember what is on screen now.
  dirtyAll_ = false;
  dirtyFirst_ = 0;
  dirtyLast_ = -1;
  paintedCaretLine_ = model_.ClampCaret(model_.Caret()).Line;
  if (hasSel) {
    // InvalidateChanges reads these saved lines next time to find the rows on which the old
    // selection must be removed.
    paintedSelFirst_ = selS.Line;
    paintedSelLast_ = selE.Line;
  } else {
    paintedSelFirst_ = 0;
    paintedSelLast_ = -1;
  }
  paintedBraceA_ = hasBrace_ ? braceA_.Line : -1;
  paintedBraceB_ = hasBrace_ ? braceB_.Line : -1;
  paintedScrollX_ = scrollX_;
  paintedScrollY_ = scrollY_;
  paintedGutterW_ = gutterW_;
}

// The cache is keyed by line number but used only if the text and tokens still match, so lines
// shifted by an insert are rebuilt instead of drawn with old content. The returned reference lasts
// until a later call replaces the entry or clears the cache; Paint finishes with one line before
// asking for the next.
const TSyntaxMemo::PaintedLine& TSyntaxMemo::PaintedLineAt(int ALine) {
  const QString text = model_.LineText(ALine);
  TSyntaxTokens tokens = model_.LineTokens(ALine);
  auto it = painted_.find(ALine);
  if (it != painted_.end() && it->second.Text == text && it->second.Tokens == tokens) return it->second;
  if (painted_.size() > 512) painted_.clear();
  PaintedLine pl;
  pl.Text = text;
  pl.Tokens = std::move(tokens);
  const auto add = [&](int start, int len, TSyntaxTokenKind kind) {
    const QString piece = text.mid(start, len);
    // Blank pieces need no drawing, since every other piece is placed by its own column.
    if (piece.trimmed().isEmpty()) return;
    QStaticText st(piece);
    st.setTextFormat(Qt::PlainText);
    st.setPerformanceHint(QStaticText::AggressiveCaching);
    st.prepare(QTransform(), font_);
    pl.Pieces.push_back({start, kind, std::move(st)});
  };
  if (pl.Tokens.empty() && !text.isEmpty())
    add(0, int(text.size()), TSyntaxTokenKind(255));
  // Once a line has tokens, only the spans they cover are drawn, so the tokens must cover every
  // visible character.
  for (const TSyntaxToken& t : pl.Tokens) add(t.StartCol, t.Len, t.Kind);
  auto [pos, inserted] = painted_.insert_or_assign(ALine, std::move(pl));
  (void)inserted;
  return pos->second;
}

// A label depends only on its line number and the gutter font, so edits leave this cache valid and
// only UpdateMetrics or the size limit empties it. Use the reference before the next call, which
// may clear the map.
const QStaticText& TSyntaxMemo::GutterNumber(int ALine) {
  auto it = gutterNumbers_.find(ALine);
  if (it != gutterNumbers_.end()) return it->second;
  if (gutterNumbers_.size() > 512) gutterNumbers_.clear();
  QStaticText st(QString::number(ALine + 1));
  st.setTextFormat(Qt::PlainText);
  st.prepare(QTransform(), gutterFont_);
  return gutterNumbers_.emplace(ALine, std::move(st)).first->second;
}

void TSyntaxMemo::PaintGutter(QPainter& p, int first, int last) {
  p.fillRect(QRectF(0, 0, gutterW_, Height()), ToQColor(colors_.GutterBg));
  p.setFont(gutterFont_);
  const QFontMetricsF fm(gutterFont_);
  for (int i = first; i <= last; ++i) {
    const float y = float(i) * lineH_ + kTopMargin - scrollY_;
    if (execLine_ > 0 && execLine_ == i + 1) {
      QColor band = ToQColor(colors_.ExecHighlight);
      // The opacity applies to everything drawn afterwards, so it is put back to 1 for the solid
      // bar and the number.
      p.setOpacity(0.28);
      p.fillRect(QRectF(0, y, gutterW_, lineH_), band);
      p.setOpacity(1);
      p.fillRect(QRectF(0, y, 3, lineH_), band);
    }
    const TSyntaxMarkerKind m = LineMarker(i);
    if (m != TSyntaxMarkerKind::smkNone) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(ToQColor(MarkerColor(m)));
      p.drawEllipse(QPointF(9, y + lineH_ * 0.5f), 3.5, 3.5);
      p.restore();
    }
    const QStaticText& num = GutterNumber(i);
    const float right = gutterW_ - 6;
    // Numbers are aligned 6 pixels from the gutter's right edge. The minimum of 18 used below
    // keeps a wide number clear of the marker dot, which ends at 12.5.
    const float x = right - float(num.size().width());
    p.setPen(ToQColor(colors_.GutterText));
    p.drawStaticText(QPointF(std::max(x, 18.f), y + gutterAscent_ - float(fm.ascent())), num);
  }
}

void TSyntaxMemo::PaintDiagnostics(QPainter& p, int first, int last) {
  const float left = TextLeft();
  for (const TSyntaxDiagnostic& d : diagnostics_) {
    if (d.Line < first || d.Line > last) continue;
    const int len = model_.LineLength(d.Line);
    int n = d.Len;
    // Without a length the wave runs to the end of the line: column 8 of a 12-character line gives
    // 4. At or past the end it is one column wide, so it can still be seen.
    if (n <= 0) n = d.Col >= len ? 1 : std::max(1, len - d.Col);
    const float y = float(d.Line) * lineH_ + kTopMargin - scrollY_;
    const float x1 = left + float(d.Col) * charW_ - scrollX_;
    const float x2 = left + float(d.Col + n) * charW_ - scrollX_;
    QPen pen(ToQColor(SquiggleColor(d.Severity)));
    pen.setWidthF(1.2);
    p.setPen(pen);
    const float yb = y + lineH_ - 2;
    QPainterPath path(QPointF(x1, yb));
    float x = x1;
    bool up = true;
    // Builds the zigzag in steps of 3 pixels, alternately 2 above and 2 below yb, with the last
    // step cut off at x2.
    while (x < x2) {
      x = std::min(x + 3, x2);
      path.lineTo(QPointF(x, up ? yb - 2 : yb + 2));
      up = !up;
    }
    p.drawPath(path);
  }
}

// ---------------------------------------------------------------- focus and caret blink

void TSyntaxMemo::DoEnter() {
  TControl::DoEnter();
  caretVisible_ = true;
  caretTimer_->Start(kCaretBlinkMs);
  Invalidate();
}

void TSyntaxMemo::DoExit() {
  HideCompletion();
  caretTimer_->Stop();
  caretVisible_ = false;
  TControl::DoExit();
  Invalidate();
}

// ---------------------------------------------------------------- mouse

void TSyntaxMemo::RegisterClick(float x, float y, bool ADouble) {
  const uint64_t now = EditorNowMs();
  if (now - lastClickTick_ <= uint64_t(kMultiClickMs) && std::abs(x - lastClickX_) <= kMultiClickDistance &&
      std::abs(y - lastClickY_) <= kMultiClickDistance)
    ++clickCount_;
  else
    clickCount_ = 1;
  lastClickTick_ = now;
  lastClickX_ = x;
  lastClickY_ = y;
  // The platform may allow a longer pause than kMultiClickMs; its double click is then still
  // honoured as a second click.
  if (ADouble && clickCount_ < 2) clickCount_ = 2;
}

void TSyntaxMemo::MouseDown(TMouseButton AButton, TShiftState AShift, float AX, float AY) {
  TControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != mbLeft) return;
  if (!IsFocused()) SetFocus();
  HideCompletion();
  // Gutter presses return before RegisterClick and leave selecting_ alone, so they do not count
  // towards a double click and do not start a drag selection.
  if (showLineNumbers_ && AX < gutterW_) {
    const int line =
        std::clamp(int(std::trunc((AY - kTopMargin + scrollY_) / lineH_)), 0, model_.LineCount() - 1);
    if (AX < kMarkerZoneWidth) {
      // The host is called before the caret moves, so during OnGutterClick the caret and the
      // selection are still the old ones.
      if (OnGutterClick) OnGutterClick(line, AX);
      SetCaret({line, 0}, false);
    } else {
      model_.SelectLine(line);
      AfterCaretMove();
    }
    return;
  }
  RegisterClick(AX, AY, AShift.Contains(ssDouble));
  const TSyntaxCaret at = ClientToCaret(QPointF(AX, AY));
  if (clickCount_ == 1) {
    selecting_ = true;
    SetCaret(at, AShift.Contains(ssShift));
  } else if (clickCount_ == 2) {
    // Dragging is switched off after a double or triple click; otherwise the next small mouse move
    // would replace the word or line with a selection to the pointer.
    selecting_ = false;
    model_.SelectWordAt(at);
    AfterCaretMove();
  } else {
    selecting_ = false;
    model_.SelectLine(at.Line);
    AfterCaretMove();
  }
}

void TSyntaxMemo::MouseMove(TShiftState AShift, float AX, float AY) {
  TControl::MouseMove(AShift, AX, AY);
  // The button state is checked as well as selecting_, so a move without the left button held does
  // not extend the selection.
  if (selecting_ && AShift.Contains(ssLeft)) SetCaret(ClientToCaret(QPointF(AX, AY)), true);
  if (OnPointerMove) OnPointerMove(AX, AY);
}

void TSyntaxMemo::DoMouseLeave() {
  TControl::DoMouseLeave();
  if (OnPointerLeave) OnPointerLeave();
}

void TSyntaxMemo::MouseUp(TMouseButton AButton, TShiftState AShift, float AX, float AY) {
  if (AButton == mbLeft) selecting_ = false;
  TControl::MouseUp(AButton, AShift, AX, AY);
  if (AButton == mbRight && OnContextMenu) OnContextMenu(Peer()->mapToGlobal(QPointF(AX, AY).toPoint()));
}

bool TSyntaxMemo::MouseWheel(TShiftState AShift, qint32 AWheelDelta) {
  // One wheel notch is 120, which makes 3 rows, or 8 columns with Shift; a finer wheel sending 60
  // scrolls a row and a half. A positive delta moves towards the start of the text.
  if (AShift.Contains(ssShift))
    scrollX_ -= float(AWheelDelta) / 120.f * charW_ * 8;
  else
    scrollY_ -= float(AWheelDelta) / 120.f * lineH_ * 3;
  ClampScroll();
  Invalidate();
  if (OnPointerWheel) OnPointerWheel();
  return true;
}

// ---------------------------------------------------------------- clipboard

void TSyntaxMemo::CopySelection() {
  // With nothing selected the caret's whole line is copied with its line break, and neither caret
  // nor selection changes.
  if (model_.SelLength() > 0)
    Clipboard::SetText(model_.SelText());
  else
    Clipboard::SetText(model_.LineText(model_.Caret().Line) + QStringLiteral("\r\n"));
}

void TSyntaxMemo::CutSelection() {
  if (ReadOnly()) return;
  // As with copying, no selection means the caret's line, but here it is really selected so that
  // it can be deleted.
  if (model_.SelLength() == 0) model_.SelectLine(model_.Caret().Line);
  if (model_.SelLength() > 0) {
    Clipboard::SetText(model_.SelText());
    model_.DeleteSelection();
  } else {
    // Reached when selecting the line still leaves nothing selected; the line and a break go to
    // the clipboard and the text stays as it is.
    Clipboard::SetText(model_.LineText(model_.Caret().Line) + QStringLiteral("\r\n"));
  }
}

void TSyntaxMemo::PasteClipboard() {
  const QString text = Clipboard::Text();
  if (!text.isEmpty()) InsertText(text);
}

// ---------------------------------------------------------------- keyboard

void TSyntaxMemo::KeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  // 1. The host first.
  if (OnKeyDownHook) {
    const quint16 before = AKey;
    OnKeyDownHook(AKey, AKeyChar, AShift);
    // The host claims an event by setting AKey to 0. Events that carry only a character arrive
    // with AKey already 0, so for those the character must be cleared too before the key counts as
    // used.
    if ((before != 0 && AKey == 0) || (AKey == 0 && AKeyChar.isNull())) return;
  }
  const bool ctrl = AShift.Contains(ssCtrl), alt = AShift.Contains(ssAlt), shift = AShift.Contains(ssShift);
  // 2. Alt without Ctrl: line moves and word extension.
  if (alt && !ctrl) {
    bool handled = true;
    if (AKey == vkUp || AKey == vkDown) {
      HideCompletion();
      const int d = AKey == vkUp ? -1 : 1;
      if (shift)
        CopySelectedLines(d);
      else
        MoveSelectedLines(d);
    } else if (shift && (AKey == vkLeft || AKey == vkRight)) {
      HideCompletion();
      // The move is made directly on the model, so AfterCaretMove has to follow to scroll, match
      // brackets and repaint.
      model_.MoveCaretByWord(AKey == vkRight, true);
      AfterCaretMove();
    } else {
      handled = false;
    }
    if (handled) {
      AKey = 0;
      AKeyChar = QChar();
      return;
    }
  }
  // 3. The base control (its published key event).
  TControl::KeyDown(AKey, AKeyChar, AShift);
  if (AKey == 0 && AKeyChar.isNull()) return;
  // 4. The open completion popup.
  if (IsCompletionVisible() && HandleCompletionKey(AKey, AKeyChar, AShift)) return;
  // 5. Snippet tab stops.
  if (AKey == vkTab && !shift && !tabStops_.empty() && NextTabStop()) {
    AKey = 0;
    AKeyChar = QChar();
    return;
  }
  // 6. Ctrl shortcuts (a slash may come as its character only).
  if (ctrl && !alt && (HandleCtrlKey(AKey, AShift) || (AKeyChar == u'/' && (ToggleComment(), true)))) {
    AKey = 0;
    AKeyChar = QChar();
    return;
  }
  // 7. Plain keys.
  HandlePlainKey(AKey, AKeyChar, AShift);
}

bool TSyntaxMemo::HandleCtrlKey(quint16 AKey, TShiftState AShift) {
  switch (AKey) {
    case vkSpace:
      // Declining leaves the key to HandlePlainKey, which inserts no characters while Ctrl is
      // held, so no space is typed.
      if (!enableCompletion_) return false;
      ShowCompletion(true);
      return true;
    case 191:                    // slash on the main keyboard
    case 111:                    // numeric keypad divide
      ToggleComment();
      return true;
    case 'A': SelectAll(); return true;
    case 'C': CopySelection(); return true;
    case 'D': DuplicateLineOrSelection(); return true;
    case 'V': PasteClipboard(); return true;
    case 'X': CutSelection(); return true;
    case 'Y': Redo(); return true;
    case 'Z':
      if (AShift.Contains(ssShift))
        Redo();
      else
        Undo();
      return true;
    default: return false;
  }
}

// The new line repeats the indent of the caret's line, tabs and spaces as they are, and gains
// TabSize spaces after a line that opens a block. With TabSize 2, Return after "  begin" gives a
// line indented by 4. For begin the trimmed line must be that word alone, in any case.
void TSyntaxMemo::InsertNewLine() {
  const QString line = model_.LineText(model_.Caret().Line);
  QString ins = QStringLiteral("\r\n") + LeadingIndent(line);
  const QString trimmed = line.trimmed();
  const bool opens = trimmed.compare(QStringLiteral("begin"), Qt::CaseInsensitive) == 0 ||
                     (model_.Language() == TSyntaxLanguage::slWyxObject && !trimmed.isEmpty() &&
                      trimmed.endsWith(u'{'));
  if (opens) ins += QString(TabSize(), u' ');
  InsertText(ins);
}

bool TSyntaxMemo::HandlePlainKey(quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  const bool ctrl = AShift.Contains(ssCtrl), alt = AShift.Contains(ssAlt), shift = AShift.Contains(ssShift);
  // Editing keys clear the key and the character, so nothing later acts on either; moved, used for
  // caret keys, clears only the key.
  const auto consume = [&] {
    AKey = 0;
    AKeyChar = QChar();
    return true;
  };
  const auto moved = [&] {
    AKey = 0;
    return true;
  };
  switch (AKey) {
    case vkBack:
    case vkDelete: {
      HideCompletion();
      ClearTabStops();
      // In a read-only memo the key is still consumed, but the text is not touched.
      if (!ReadOnly()) {
        const bool forward = AKey == vkDelete;
        if (ctrl && !alt)
          model_.DeleteWord(forward);
        else if (forward)
          model_.DeleteForward();
        else
          model_.Backspace();
      }
      return consume();
    }
    case vkTab: {
      if (!ReadOnly()) {
        // A selection across lines is indented as a block instead of being replaced by spaces.
        if (model_.Caret().Line != model_.Anchor().Line)
          IndentSelection(shift);
        else
          InsertText(QString(TabSize(), u' '));
      }
      return consume();
    }
    case vkReturn:
      HideCompletion();
      ClearTabStops();
      if (!ReadOnly()) InsertNewLine();
      return consume();
    case vkPrior:
    case vkNext: {
      HideCompletion();
      // A page is one row less than fits, so a line of context stays in view: a height of 410 with
      // rows of 20 moves by 19. The minimum of 1 lets the key work in a very low memo.
      const int n = std::max(1, int(std::trunc(Height() / lineH_)) - 1);
      model_.MoveCaret(AKey == vkPrior ? -n : n, 0, shift);
      AfterCaretMove();
      return moved();
    }
    case vkHome: {
      HideCompletion();
      if (ctrl) {
        SetCaret({0, 0}, shift);
      } else {
        const TSyntaxCaret c = model_.Caret();
        const QString s = model_.LineText(c.Line);
        int first = 0;
        while (first < s.size() && (s[first] == u' ' || s[first] == u'\t')) ++first;
        // Home goes to the first character after the indent, or to column 0 if the caret is
        // already there, so repeated presses switch between the two. On an indent of 4, column 9
        // goes to 4, then 0, then 4.
        SetCaret({c.Line, c.Col == first ? 0 : first}, shift);
      }
      return moved();
    }
    case vkEnd: {
      HideCompletion();
      if (ctrl) {
        const int last = model_.LineCount() - 1;
        SetCaret({last, model_.LineLength(last)}, shift);
      } else {
        SetCaret({model_.Caret().Line, model_.LineLength(model_.Caret().Line)}, shift);
      }
      return moved();
    }
    case vkLeft:
    case vkRight:
      HideCompletion();
      if (ctrl && !alt)
        model_.MoveCaretByWord(AKey == vkRight, shift);
      else
        model_.MoveCaret(0, AKey == vkRight ? 1 : -1, shift);
      AfterCaretMove();
      return moved();
    case vkUp:
    case vkDown:
      HideCompletion();
      if (ctrl && shift && !alt)
        model_.ExtendLineSelection(AKey == vkUp ? -1 : 1);
      else
        model_.MoveCaret(AKey == vkUp ? -1 : 1, 0, shift);
      AfterCaretMove();
      return moved();
    default: break;
  }
  // Values below 32 are control characters and are not inserted.
  if (AKeyChar.unicode() >= 32 && !ReadOnly() && !ctrl) {
    ClearTabStops();
    const QChar ch = AKeyChar;
    // Inserted before the completion test, so WordPrefixAtCaret already sees the new character.
    // Typing "pr" hides the popup at "p", where the prefix has length 1, and asks for the list at
    // "r".
    InsertText(QString(ch));
    const char16_t u = ch.unicode();
    const bool ident = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    if (ch == u'.' && enableCompletion_)
      ShowCompletion(true);
    else if (ident && enableLive_ && WordPrefixAtCaret().size() >= 2)
      ShowCompletion(false);
    else
      HideCompletion();
    return consume();
  }
  return false;
}

QV_CLASS(TSyntaxMemo, TControl)
  .Factory(ComponentFactory<TSyntaxMemo>())
QV_END_CLASS
