// The IDE's code editor frame as the text view the document controller and the design session
// write: content in and out, and the caret put on a line. The frame is held weakly: once it is
// freed the view reads empty and ignores writes.
#pragma once

#include "ide/designer/views/designsession.h"
#include "platform/component/weakref.h"

class TFrameEditor;

class TFrameEditorCodeView : public IIDECodeView {
public:
  explicit TFrameEditorCodeView(TFrameEditor* AFrame = nullptr);
  TFrameEditor* Frame() const { return FFrame.Get(); }
  void SetFrame(TFrameEditor* AFrame);

  QString GetContent() const override;
  // A null document clears the view. Loading starts an empty undo history and raises no
  // content-change event.
  void SetContent(const QString& AText, const TIDEDocument* ADoc) override;
  void GoToLine(int ALine, bool AFocus) override;

private:
  TWeakRef<TFrameEditor> FFrame;
};
