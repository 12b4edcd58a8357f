/*
 * Connects the tabbed page control with its pages and registers the wrappers of the pack and media
 * controls. The page control tells its base class which container class to create, so its pages
 * are wrapper containers, and it passes the base change event on through an event of its own. A
 * page finds its place by searching the control it sits on, and its tab text depends on that
 * search succeeding. The remaining classes forward to their base controls and appear here only as
 * registrations.
 */
#include "components/native/native_kit.h"

#include "platform/typeinfo/builder.h"

// ---- TQvPageControlContainer ----

qint32 TQvPageControlContainer::PageIndex() const {
  // The cast fails for a missing control and for any page control that isn't a TQvPageControl;
  // both give -1.
  auto* pc = dynamic_cast<TQvPageControl*>(PageControl());
  if (!pc) return -1;
  for (qint32 i = 0; i < pc->PageCount(); ++i)
    if (pc->Container(i) == this) return i;
  // Reached when the control is of the right class but doesn't list this container among its
  // pages.
  return -1;
}

QString TQvPageControlContainer::Text() const { return PageIndex() >= 0 ? TKitPageControlContainer::Text() : QString(); }

// Outside a page list and outside loading the new text is dropped without an error.
void TQvPageControlContainer::SetText(const QString& v) {
  // A form text being read sets the text before the page joins its control: keep it then.
  if (PageIndex() >= 0 || IsLoading()) TKitPageControlContainer::SetText(v);
}

// ---- TQvPageControl ----

TQvPageControl::TQvPageControl(TComponent* AOwner) : TKitPageControl(AOwner) {
  SetTabTopMargin(kTabTopMargin);
  TabSet()->SetTextSpacing(kTabSpacing);
  // AddContainer relies on this: its static_cast is valid only while the base class creates pages
  // of this class.
  SetContainerClass(TQvPageControlContainer::StaticClass());
  // The base class event has the same name and is hidden by the wrapper's own. The base slot is
  // taken for forwarding, so handlers belong in the wrapper's OnChange; assigning the base slot
  // would cut them off. The sender they get is the wrapper.
  TKitPageControl::OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* self = static_cast<TQvPageControl*>(d);
    self->OnChange.Invoke(self);
  });
}

// The cast is unchecked, so a different container class set on this control would make the
// returned pointer wrong.
TQvPageControlContainer* TQvPageControl::AddContainer(const QString& text) {
  return static_cast<TQvPageControlContainer*>(TKitPageControl::AddContainer(text));
}

// ---- registration ----

#define QV_NATIVE_TAGGED_CLASS(Name, Base) \
  QV_CLASS(Name, Base) QV_NATIVE_CREATE(Name) QV_NATIVE_TAGS(Name) QV_END_CLASS

// These register creation and tags alone. TQvQRCodeGenerator and TqvGIFImage stand apart below
// because they don't derive from TQvTagged and so have no tags to register.
QV_NATIVE_TAGGED_CLASS(TQvRadioGroup, TKitRadioGroup)
QV_NATIVE_TAGGED_CLASS(TQvHTMLText, TKitHTMLText)
QV_NATIVE_TAGGED_CLASS(TQvMediaPlayer, TMediaPlayer)
QV_NATIVE_TAGGED_CLASS(TQvBitMapListAnimation, TBitmapListAnimation)

#undef QV_NATIVE_TAGGED_CLASS

QV_CLASS(TQvQRCodeGenerator, TKitWXQRCode)
  QV_NATIVE_CREATE(TQvQRCodeGenerator)
QV_END_CLASS

QV_CLASS(TQvSyntaxMemo, TKitMemo)
  QV_NATIVE_CREATE(TQvSyntaxMemo)
  QV_NATIVE_TAGS(TQvSyntaxMemo)
  .Property("Text", &TQvSyntaxMemo::Text, &TQvSyntaxMemo::SetText).Published().Stored(false)
QV_END_CLASS

QV_CLASS(TQvPageControlContainer, TKitPageControlContainer)
  QV_NATIVE_CREATE(TQvPageControlContainer)
  QV_NATIVE_TAGS(TQvPageControlContainer)
  .Property("Text", &TQvPageControlContainer::Text, &TQvPageControlContainer::SetText).Published().Default("")
QV_END_CLASS

QV_CLASS(TQvPageControl, TKitPageControl)
  QV_NATIVE_CREATE(TQvPageControl)
  QV_NATIVE_TAGS(TQvPageControl)
  .Property("TabTopMargin", &TQvPageControl::TabTopMargin, &TQvPageControl::SetTabTopMargin).Published().Default(TQvPageControl::kTabTopMargin)
  .Property("OnChange", &TQvPageControl::OnChange, &TQvPageControl::OnChange).Published()
  .Method("AddContainer", [](TQvPageControl& p) -> TObject* { return p.AddContainer(); })
QV_END_CLASS

QV_CLASS(TQvAnimatedImage, TSkAnimatedImage)
  QV_NATIVE_CREATE(TQvAnimatedImage)
  QV_NATIVE_TAGS(TQvAnimatedImage)
  .Property("FixedProgress", &TQvAnimatedImage::FixedProgress, &TQvAnimatedImage::SetFixedProgress).Published().Stored(false)
  .Property("Loop", &TQvAnimatedImage::Loop, &TQvAnimatedImage::SetLoop).Published().Stored(false)
  .Property("Progress", &TQvAnimatedImage::Progress, &TQvAnimatedImage::SetProgress).Published().Stored(false)
  .Property("RunningAnimation", &TQvAnimatedImage::RunningAnimation, nullptr).Published().Stored(false)
QV_END_CLASS

QV_CLASS(TqvGIFImage, TGIFImage)
  QV_NATIVE_CREATE(TqvGIFImage)
QV_END_CLASS
