/*
 * Reads, writes and caret moves each resolve the weak frame reference afresh and test it before
 * use, so a freed frame turns the call into a no-op instead of a dangling access.
 */
#include "ide/designer/views/editorcodeview.h"

#include "ide/editor/frameeditor.h"

TFrameEditorCodeView::TFrameEditorCodeView(TFrameEditor* AFrame) : FFrame(AFrame) {}

void TFrameEditorCodeView::SetFrame(TFrameEditor* AFrame) { FFrame = AFrame; }

QString TFrameEditorCodeView::GetContent() const {
  TFrameEditor* f = FFrame.Get();
  return f ? f->GetContent() : QString();
}

void TFrameEditorCodeView::SetContent(const QString& AText, const TIDEDocument* ADoc) {
  if (TFrameEditor* f = FFrame.Get()) f->SetContent(ADoc ? AText : QString());
}

void TFrameEditorCodeView::GoToLine(int ALine, bool AFocus) {
  if (TFrameEditor* f = FFrame.Get()) f->GoToLine(ALine, AFocus);
}
