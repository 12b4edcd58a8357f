// A label of the pack's HTML subset (see kithtml.h). A click on a link fires OnAnchorClick
// with its href and nothing else: the control never opens or fetches anything itself.
#pragma once

#include "platform/kit/kithtml.h"
#include "platform/ui/stdctrls.h"

#include <memory>

// procedure(Sender: TObject; const Anchor: string)
struct TKitAnchorClickEvent : TEventOf<TObject*, const QString&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitAnchorClickEvent")); }
  static TKitAnchorClickEvent Make(void* data, Handler handler) {
    TKitAnchorClickEvent e;
    static_cast<TMethod&>(e) = TEventOf::Make(data, handler);
    return e;
  }
};

class TKitHTMLText : public TStyledControl {
  QV_OBJECT(TKitHTMLText)
  explicit TKitHTMLText(TComponent* AOwner = nullptr);
  ~TKitHTMLText() override;
  QString Text() const { return FText; }
  // EArgumentException for markup beyond the length limit (the text is kept as it was).
  void SetText(const QString& v);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor v);
  float FontSize() const { return FFontSize; }
  void SetFontSize(float v);
  QString FontFamily() const { return FFontFamily; }
  void SetFontFamily(const QString& v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  // The laid-out size of the text.
  QSizeF ContentSize() const;
  // The href of the link under a point (own coordinates), or empty.
  QString AnchorAtPoint(float x, float y) const;

  void Paint(QPainter& painter) override;
  void MouseMove(TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  void Resize() override;
  TKitAnchorClickEvent OnAnchorClick;

private:
  TKitHtmlDocument& Document() const;
  void Invalidate();
  QString FText, FFontFamily;
  TAlphaColor FFontColor = 0xFF141A24;
  float FFontSize = 12;
  bool FWordWrap = true;
  mutable std::unique_ptr<TKitHtmlDocument> FDocument;
  mutable bool FDirty = true;
};
