// TSyntaxMemo: the code editor control. A plain control on the UI layer's peer, painted by us:
// the text model (syntaxtextmodel.h) underneath, syntax colours, a gutter with line numbers and
// markers, the execution line, diagnostics, the matching bracket, and its own keyboard, mouse and
// clipboard handling. Geometry is in pixels: the text starts 4 px below the top, columns sit on the
// grid of a monospaced font, and there are no scroll bars (caret moves and the wheel scroll).
#pragma once

#include "ide/editor/editorclock.h"
#include "ide/editor/syntaxcompletion.h"
#include "ide/editor/syntaxlines.h"
#include "ide/editor/syntaxmemocolors.h"
#include "ide/editor/syntaxtextmodel.h"
#include "platform/ui/control.h"

#include <QFont>
#include <QStaticText>
#include <QRectF>

#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <vector>

class TSyntaxCompletionList;

class TSyntaxMemo : public TControl {
  QV_OBJECT(TSyntaxMemo)
  explicit TSyntaxMemo(TComponent* AOwner = nullptr);
  ~TSyntaxMemo() override;

  static constexpr int kCaretBlinkMs = 530;
  static constexpr int kMultiClickMs = 400;
  static constexpr float kMultiClickDistance = 6;
  static constexpr float kMarkerZoneWidth = 18;
  static constexpr float kTopMargin = 4;
  static constexpr float kMinFontSize = 9, kMaxFontSize = 24;

  // ---- the text ----
  // The host's view of the lines (string list members on the memo's store).
  TSyntaxLines& Lines() { return lines_; }
  TSyntaxTextModel& Model() { return model_; }
  const TSyntaxTextModel& Model() const { return model_; }
  QString Text() const { return model_.Text(); }
  void SetText(const QString& AText);
  // Loads a text with an empty undo history (another document).
  void SetContent(const QString& AText);
  void ClearUndo() { model_.ClearUndo(); }
  uint64_t ContentRevision() const { return model_.ContentRevision(); }
  int LineCount() const { return model_.LineCount(); }
  QString LineText(int ALine) const { return model_.LineText(ALine); }
  TSyntaxTokens LineTokens(int ALine) const { return model_.LineTokens(ALine); }

  bool ReadOnly() const { return model_.ReadOnly(); }
  void SetReadOnly(bool AValue) { model_.SetReadOnly(AValue); }
  int TabSize() const { return model_.TabSize(); }
  void SetTabSize(int AValue) { model_.SetTabSize(AValue); }
  float FontSize() const { return fontSize_; }
  void SetFontSize(float AValue);
  QString FontFamily() const { return fontFamily_; }
  TSyntaxLanguage SyntaxLanguage() const { return model_.Language(); }
  void SetSyntaxLanguage(TSyntaxLanguage ALanguage);
  bool ShowLineNumbers() const { return showLineNumbers_; }
  void SetShowLineNumbers(bool AValue);

  // ---- caret and selection ----
  TSyntaxCaret CaretPos() const { return model_.Caret(); }
  void SetCaretPos(TSyntaxCaret ACaret) { SetCaret(ACaret, false); }
  int SelStart() const { return model_.SelStart(); }
  void SetSelStart(int AValue);
  int SelLength() const { return model_.SelLength(); }
  void SetSelLength(int AValue);
  QString SelText() const { return model_.SelText(); }
  bool IsSelecting() const { return selecting_; }
  void GoToLine(int ALine) { SetCaret({ALine, 0}, false); }
  void SelectRange(TSyntaxCaret AStart, TSyntaxCaret AEnd);
  void SelectWordAtCaret() { model_.SelectWordAt(model_.Caret()); AfterCaretMove(); }
  void SelectAll();

  // ---- commands ----
  void InsertText(const QString& AText);
  void Undo();
  void Redo();
  void DuplicateLineOrSelection() { CopySelectedLines(1); }
  void CopySelectedLines(int ADelta);
  void MoveSelectedLines(int ADelta);
  void ToggleComment();
  void IndentSelection(bool AUnindent);
  bool FindNext(const QString& AText, bool ACaseSensitive, bool AWrap);
  bool Replace(const QString& AFind, const QString& AReplace, bool ACaseSensitive);
  void CopySelection();
  void CutSelection();
  void PasteClipboard();

  // ---- geometry ----
  float CharW() const { return charW_; }
  float LineH() const { return lineH_; }
  float GutterWidth() const { return gutterW_; }
  float TextLeft() const { return showLineNumbers_ ? gutterW_ : 6; }
  float ScrollX() const { return scrollX_; }
  float ScrollY() const { return scrollY_; }
  void SetScrollY(float AValue);
  QPointF CaretToPoint(TSyntaxCaret ACaret) const;
  TSyntaxCaret ClientToCaret(QPointF ALocal) const;
  QRectF CaretRect() const;
  QRectF LineRect(int ALine) const;
  float MaxScrollX() const;
  float MaxScrollY() const;

  // ---- painting state ----
  void ApplyColors(const TSyntaxMemoColors& AColors);
  const TSyntaxMemoColors& Colors() const { return colors_; }
  int ExecHighlightLine() const { return execLine_; }
  void SetExecHighlightLine(int ALine);
  void SetLineMarker(int ALine, TSyntaxMarkerKind AKind);
  TSyntaxMarkerKind LineMarker(int ALine) const;
  void ClearLineMarkers();
  void SetDiagnostics(const std::vector<TSyntaxDiagnostic>& AItems);
  void ClearDiagnostics();
  bool TryMatchBrace();
  bool GoToMatchingBrace();
  bool HasBraceMatch() const { return hasBrace_; }
  TSyntaxCaret BraceMatchA() const { return braceA_; }
  TSyntaxCaret BraceMatchB() const { return braceB_; }
  bool CaretVisible() const { return caretVisible_; }

  // ---- completion and snippets ----
  bool EnableCompletion() const { return enableCompletion_; }
  void SetEnableCompletion(bool AValue) { enableCompletion_ = AValue; }
  bool EnableLiveCompletion() const { return enableLive_; }
  void SetEnableLiveCompletion(bool AValue) { enableLive_ = AValue; }
  bool EnableSnippets() const { return enableSnippets_; }
  void SetEnableSnippets(bool AValue) { enableSnippets_ = AValue; }
  void AddCompleter(const ISyntaxCompleterPtr& ACompleter);
  void RemoveCompleter(const ISyntaxCompleterPtr& ACompleter);
  const std::vector<ISyntaxCompleterPtr>& Completers() const { return completers_; }
  void ShowCompletion(bool AForce);
  void HideCompletion();
  bool IsCompletionVisible() const;
  const std::vector<TSyntaxCompletionItem>& CompletionItems() const { return completionItems_; }
  TSyntaxCompletionList* CompletionPopup() const { return popup_; }
  void AcceptCompletion();
  void ExpandSnippet(const QString& ABody, int APrefixLen);
  bool NextTabStop();
  void ClearTabStops();
  const std::vector<TSyntaxTabStop>& TabStops() const { return tabStops_; }
  QString WordPrefixAtCaret() const;

  // ---- events ----
  std::function<void()> OnChange;
  std::function<void(int ALine, float AX)> OnGutterClick;
  // The host's key hook, called before the memo's own handling; zeroing Key (or both) stops it.
  std::function<void(quint16& AKey, QChar& AKeyChar, TShiftState AShift)> OnKeyDownHook;
  // The pointer over the memo (memo coordinates), leaving it, and the wheel.
  std::function<void(float AX, float AY)> OnPointerMove;
  std::function<void()> OnPointerLeave, OnPointerWheel;
  // A right-button release: the host shows its context menu at the screen point.
  std::function<void(QPoint AGlobal)> OnContextMenu;

  // The rectangle the last partial repaint asked for (for tests); empty after a full one.
  QRectF LastUpdateRect() const { return lastUpdateRect_; }

  // ---- input (from the peer; tests may call them directly) ----
  void Paint(QPainter& APainter) override;
  void KeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, float AX, float AY) override;
  void MouseMove(TShiftState AShift, float AX, float AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, float AX, float AY) override;
  bool MouseWheel(TShiftState AShift, qint32 AWheelDelta) override;
  void DoEnter() override;
  void DoExit() override;
  void DoMouseLeave() override;
  void Resize() override;

 private:
  class PeerFilter;

  void SetCaret(TSyntaxCaret ACaret, bool AExtend);
  void AfterCaretMove();
  void AfterEdit();
  void UpdateMetrics();
  void UpdateGutterWidth();
  void ClampScroll();
  void EnsureCaretVisible();
  void RegisterClick(float AX, float AY, bool ADouble);
  bool HandleCtrlKey(quint16 AKey, TShiftState AShift);
  bool HandlePlainKey(quint16& AKey, QChar& AKeyChar, TShiftState AShift);
  void InsertNewLine();
  void SyncDiagnosticMarkers();
  void PaintGutter(QPainter& APainter, int AFirst, int ALast);
  void PaintDiagnostics(QPainter& APainter, int AFirst, int ALast);
  // Repaints everything.
  void Invalidate();
  // Repaints what changed since the last paint: the lines an edit touched or restyled, the old and
  // new caret, selection and bracket lines; everything when the scroll or the gutter moved.
  void InvalidateChanges();
  void MarkLines(int AFirst, int ALast);

  // Laid-out text of the lines painted lately, so a repaint shapes only lines that changed.
  struct PaintedPiece {
    int StartCol;
    TSyntaxTokenKind Kind;
    QStaticText Text;
  };
  struct PaintedLine {
    QString Text;
    TSyntaxTokens Tokens;
    std::vector<PaintedPiece> Pieces;
  };
  const PaintedLine& PaintedLineAt(int ALine);
  const QStaticText& GutterNumber(int ALine);
  std::unordered_map<int, PaintedLine> painted_;
  std::unordered_map<int, QStaticText> gutterNumbers_;

  TSyntaxTextModel model_;
  TSyntaxLines lines_{model_};
  TSyntaxMemoColors colors_ = TSyntaxMemoColors::DefaultLight();
  QString fontFamily_ = QStringLiteral("Consolas");
  float fontSize_ = 13;
  QFont font_, gutterFont_;
  float charW_ = 8, lineH_ = 15, ascent_ = 10, gutterAscent_ = 10;
  float gutterW_ = 46;
  float scrollX_ = 0, scrollY_ = 0;
  bool showLineNumbers_ = true;
  bool caretVisible_ = false;
  bool selecting_ = false;
  bool inModelUpdate_ = false;
  std::unique_ptr<TEditorTimer> caretTimer_;
  std::map<int, TSyntaxMarkerKind> markers_;
  std::vector<TSyntaxDiagnostic> diagnostics_;
  int execLine_ = 0;
  bool hasBrace_ = false;
  TSyntaxCaret braceA_, braceB_;
  int clickCount_ = 0;
  uint64_t lastClickTick_ = 0;
  float lastClickX_ = -1000, lastClickY_ = -1000;
  int gutterDigits_ = 0;
  std::unique_ptr<PeerFilter> filter_;
  // What the last paint showed, so a change repaints only what differs from it.
  int dirtyFirst_ = 0, dirtyLast_ = -1;
  bool dirtyAll_ = true;
  int paintedCaretLine_ = 0, paintedSelFirst_ = 0, paintedSelLast_ = -1;
  int paintedBraceA_ = -1, paintedBraceB_ = -1;
  float paintedScrollX_ = 0, paintedScrollY_ = 0, paintedGutterW_ = 0;
  QRectF lastUpdateRect_;
  int listener_ = 0;
  std::vector<ISyntaxCompleterPtr> completers_;
  ISyntaxCompleterPtr keywordCompleter_, textCompleter_, snippetCompleter_;
  bool enableCompletion_ = true, enableLive_ = false, enableSnippets_ = true;
  TSyntaxCompletionList* popup_ = nullptr;
  std::vector<TSyntaxCompletionItem> completionItems_;
  int completionPrefixLen_ = 0;
  std::vector<TSyntaxTabStop> tabStops_;
  int tabStopIndex_ = -1;
  void SelectTabStop(const TSyntaxTabStop& AStop);
  bool HandleCompletionKey(quint16& AKey, QChar& AKeyChar, TShiftState AShift);
};
