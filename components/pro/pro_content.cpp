/*
 * Shows a picture, or a drawn placeholder while there is none, and wraps a multi-line editor so
 * that it follows the shared settings. A changed picture source arrives through the settings and
 * ends in ApplyContentSettings, which loads the bitmap and then sizes and centres the control;
 * FLoadedPictureSource keeps unrelated settings changes from loading it again. Two flags record
 * which side a script has set, and FAutoSizingAxis marks sizing done by the control itself. The
 * memo takes font and colour from the settings into FTextSettings, puts them on its editor, and
 * passes the inner memo's events on as its own.
 */
#include "components/pro/pro_content.h"

#include "components/pro/pro_picture.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/pathdata.h"
#include "platform/ui/stdctrls.h"

#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>

namespace {
constexpr TAlphaColor kPlaceholderColor = 0xFFCBD5E1;
}

// ---- TQvProImagePicture / TQvProImageProperties ----

QString TQvProImagePicture::FileName() const { return FOwner->ProSettings()->PictureSource(); }
// Goes through qvSetImage, so assigning the name already in use loads the picture again.
void TQvProImagePicture::SetFileName(const QString& v) { FOwner->qvSetImage(v); }

TQvProImageProperties::TQvProImageProperties(TQvProImage* AOwner)
    : FOwner(AOwner), FPicture(std::make_unique<TQvProImagePicture>(AOwner)) {}
TQvProImageProperties::~TQvProImageProperties() = default;

void TQvProImageProperties::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  // Stored before the call because ApplyAutoSize reads it back through the owner. Turning it off
  // leaves the present size.
  FAutoSize = v;
  if (v) FOwner->ApplyAutoSize();
}

// ---- TQvProImage ----

TQvProImage::TQvProImage(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  // Calls the TControl version, since this class's SetHeight would note the height as set by a
  // script.
  TControl::SetHeight(30);
  FImage = new TImage(this);
  FImage->SetParent(this);
  FImage->SetAlign(TAlignLayout::Client);
  FImage->SetHitTest(false);
  FPlaceholderSun = new TCircle(this);
  FPlaceholderSun->SetParent(this);
  FPlaceholderSun->SetAlign(TAlignLayout::None);
  FPlaceholderSun->SetBounds(0, 0, 10, 10);
  FPlaceholderSun->SetHitTest(false);
  FPlaceholderSun->Fill()->SetKind(TBrushKind::Solid);
  FPlaceholderSun->Fill()->SetColor(kPlaceholderColor);
  FPlaceholderSun->Stroke()->SetKind(TBrushKind::None);
  FPlaceholderMount = new TPath(this);
  FPlaceholderMount->SetParent(this);
  FPlaceholderMount->SetAlign(TAlignLayout::None);
  FPlaceholderMount->SetBounds(0, 0, 44, 26);
  FPlaceholderMount->SetHitTest(false);
  FPlaceholderMount->SetWrapMode(TPathWrapMode::Fit);
  FPlaceholderMount->Data()->SetData(QStringLiteral("M 2 24 L 16 8 L 26 18 L 34 6 L 42 24 Z"));
  FPlaceholderMount->Fill()->SetKind(TBrushKind::Solid);
  FPlaceholderMount->Fill()->SetColor(kPlaceholderColor);
  FPlaceholderMount->Stroke()->SetKind(TBrushKind::None);
  // Must be set before the next line, or ApplyContentSettings would return at once.
  FPartsReady = true;
  ProSettings()->SetPictureAutoFit(true);  // applies the settings
  // While the source still equals the empty loaded one, ApplyContentSettings returns before
  // placing the placeholder, so it is placed here.
  PlacePlaceholder();
  FWidthSetByScript = FHeightSetByScript = false;
}

TQvProImage::~TQvProImage() = default;

// Until the first call there is no properties object, and ApplyAutoSize takes that as auto size
// being off.
TQvProImageProperties* TQvProImage::Properties() {
  if (!FProperties) FProperties = std::make_unique<TQvProImageProperties>(this);
  return FProperties.get();
}

void TQvProImage::qvSetImage(const QString& source) {
  if (source != ProSettings()->PictureSource()) {
    ProSettings()->SetPictureSource(source);
    return;
  }
  // Clearing the record alone would not force a load when the source is empty, since the two would
  // still be equal; the flag covers that case.
  FLoadedPictureSource.clear();
  FReloadPending = true;
  ApplyContentSettings();
}

void TQvProImage::ResetSizeTracking() { FWidthSetByScript = FHeightSetByScript = false; }

void TQvProImage::SetWidth(float v) {
  TControl::SetWidth(v);
  // A width written while ApplyAutoSize or KeepAspect is at work, for instance from a resize
  // handler, does not count as a script's choice. SetHeight follows the same rule.
  if (!FAutoSizingAxis) FWidthSetByScript = true;
}

void TQvProImage::SetHeight(float v) {
  TControl::SetHeight(v);
  if (!FAutoSizingAxis) FHeightSetByScript = true;
}

// Runs on every pass of ApplySettings. The wrap mode is refreshed each time, with stretch winning
// over auto fit, but the picture is loaded only for a changed source or a requested reload.
void TQvProImage::ApplyContentSettings() {
  if (!FPartsReady) return;
  const TQvProSettings* s = ProSettings();
  FImage->SetWrapMode(s->PictureStretch() ? TImageWrapMode::Stretch
                      : s->PictureAutoFit() ? TImageWrapMode::Fit
                                            : TImageWrapMode::Center);
  if (!FReloadPending && s->PictureSource() == FLoadedPictureSource) return;
  FReloadPending = false;
  // Recorded before loading, so a source that fails to load is not tried again at each later
  // settings change.
  FLoadedPictureSource = s->PictureSource();
  // A source of blanks only counts as empty: the bitmap is cleared and the placeholder comes back.
  if (!FLoadedPictureSource.trimmed().isEmpty())
    LoadBitmapFromSource(FLoadedPictureSource, FPictureSourcePath, FImage->Bitmap());
  else
    FImage->Bitmap()->SetImage(QImage());
  FImage->Repaint();
  PlacePlaceholder();
  // The order matters: the size is settled by the first two calls, and centring then uses the
  // final width and height.
  ApplyAutoSize();
  KeepAspect();
  CentreWhenUnplaced();
}

void TQvProImage::PlacePlaceholder() {
  // Resize also calls this, so the checks cover a call that comes before the parts exist.
  if (!FPlaceholderMount || !FPlaceholderSun || !FImage) return;
  const bool empty = FImage->Bitmap()->IsEmpty();
  FPlaceholderMount->SetVisible(empty);
  FPlaceholderSun->SetVisible(empty);
  if (!empty) return;
  const float cx = Width() / 2, cy = Height() / 2;
  // In a control of 200 by 100 the centre is 100, 50, which puts the 44 by 26 mountain at 78, 48
  // and the sun at 106, 20.
  FPlaceholderMount->Position()->SetPoint(cx - FPlaceholderMount->Width() / 2, cy - 2);
  FPlaceholderSun->Position()->SetPoint(cx + 6, cy - FPlaceholderMount->Height() - 4);
}

// Gives the control the bitmap's width and height as they are and keeps its position. Without a
// bitmap the old size stays.
void TQvProImage::ApplyAutoSize() {
  if (!FProperties || !FProperties->AutoSize() || FImage->Bitmap()->IsEmpty()) return;
  FAutoSizingAxis = true;
  TControl::SetBounds(Position()->X(), Position()->Y(), float(FImage->Bitmap()->Width()),
                      float(FImage->Bitmap()->Height()));
  FAutoSizingAxis = false;
}

// Derives the side no script has set from the one a script has. For a 200 by 100 bitmap the ratio
// is 2, so a set width of 300 gives height 150, and a set height of 50 gives width 100. With both
// or neither set, nothing changes. It runs when a picture is loaded, not when a side is written.
void TQvProImage::KeepAspect() {
  const TBitmap* b = FImage->Bitmap();
  if (b->IsEmpty() || b->Height() == 0) return;
  const float r = float(b->Width()) / float(b->Height());
  FAutoSizingAxis = true;
  if (FHeightSetByScript && !FWidthSetByScript)
    TControl::SetWidth(Height() * r);
  else if (FWidthSetByScript && !FHeightSetByScript)
    TControl::SetHeight(Width() / r);
  FAutoSizingAxis = false;
}

void TQvProImage::CentreWhenUnplaced() {
  // No alignment and a position of exactly 0, 0 stand for not placed. Once centring has moved the
  // control off 0, 0, later loads leave it there.
  if (Align() != TAlignLayout::None || Position()->X() != 0 || Position()->Y() != 0) return;
  auto* parent = dynamic_cast<TControl*>(Parent());
  if (!parent) return;
  float pw = parent->Width(), ph = parent->Height();
  if (auto* form = dynamic_cast<TForm*>(parent)) {
    pw = form->ClientWidth();
    ph = form->ClientHeight();
  }
  // A parent that has no size yet moves nothing; the next load tries again. In a 400 by 300
  // parent, a 200 by 100 image goes to 100, 100.
  if (pw <= 0 || ph <= 0) return;
  Position()->SetPoint((pw - Width()) / 2, (ph - Height()) / 2);
}

void TQvProImage::Resize() {
  TQvProVisualControl::Resize();
  PlacePlaceholder();
}

// ---- TQVProMemo ----

TQVProMemo::TQVProMemo(TComponent* AOwner)
    : TQvProVisualControl(AOwner), FTextSettings(std::make_unique<TTextSettings>()) {
  FMemo = new TMemo(this);
  FMemo->SetStyleLookup(QStringLiteral("transparentmemo"));
  FMemo->SetParent(this);
  FMemo->SetAlign(TAlignLayout::Client);
  FMemo->Margins()->SetLeft(10);
  FMemo->Margins()->SetRight(10);
  FMemo->Margins()->SetTop(8);
  FMemo->Margins()->SetBottom(8);
  // The inner memo gets the input and the focus, so its events are caught here and raised again
  // with this control as the sender.
  FMemo->OnChangeTracking = TNotifyEvent::Make(this, &TQVProMemo::InnerChanged);
  FMemo->OnEnter = TNotifyEvent::Make(this, &TQVProMemo::InnerEnter);
  FMemo->OnExit = TNotifyEvent::Make(this, &TQVProMemo::InnerExit);
  using TKeyHandler = TEventOf<TObject*, quint16&, QChar&, TShiftState>;
  // The handler is assigned through the TMethod base of the event. Key and character stay
  // references all the way, so a change made by an outer handler reaches the inner memo.
  static_cast<TMethod&>(FMemo->OnKeyDown) =
      TKeyHandler::Make(this, [](void* self, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        auto* m = static_cast<TQVProMemo*>(self);
        m->OnKeyDown.Invoke(m, key, ch, shift);
      });
  static_cast<TMethod&>(FMemo->OnKeyUp) =
      TKeyHandler::Make(this, [](void* self, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        auto* m = static_cast<TQVProMemo*>(self);
        m->OnKeyUp.Invoke(m, key, ch, shift);
      });
  FTextSettings->OnChanged = [this] { ApplyTextSettings(); };
  FPartsReady = true;
  ApplySettings();
}

TQVProMemo::~TQVProMemo() {
  // The callback holds this, so it is dropped before the members are destroyed.
  if (FTextSettings) FTextSettings->OnChanged = nullptr;
}

// One inner change raises both events, tracking first. The control is used again after the first,
// so a tracking handler must not free it directly.
void TQVProMemo::InnerChanged(void* self, TObject*) {
  auto* m = static_cast<TQVProMemo*>(self);
  m->OnChangeTracking.Invoke(m);
  m->OnChange.Invoke(m);
}

void TQVProMemo::InnerEnter(void* self, TObject*) {
  auto* m = static_cast<TQVProMemo*>(self);
  m->OnEnter.Invoke(m);
}

void TQVProMemo::InnerExit(void* self, TObject*) {
  auto* m = static_cast<TQVProMemo*>(self);
  m->OnExit.Invoke(m);
}

QString TQVProMemo::Text() const { return FMemo->Text(); }
void TQVProMemo::SetText(const QString& v) { FMemo->SetText(v); }
bool TQVProMemo::ReadOnly() const { return FMemo->ReadOnly(); }
void TQVProMemo::SetReadOnly(bool v) { FMemo->SetReadOnly(v); }

void TQVProMemo::SetQvTextSettings(TTextSettings* v) {
  // Copies into the object already held instead of taking over the pointer; null is ignored.
  if (v) FTextSettings->Assign(v);
}

// Each pass writes the Pro font and colour over FTextSettings, so values put there through
// qvTextSettings last until the next ApplySettings.
void TQVProMemo::ApplyContentSettings() {
  if (!FPartsReady) return;
  FTextSettings->SetFontColor(ProSettings()->FontColor());
  ApplyFontSettings(FTextSettings->Font(), ProSettings());
  ApplyTextSettings();
}

// The memo has no text settings of its own: its editor takes the font and colour.
void TQVProMemo::ApplyTextSettings() {
  if (!FMemo) return;
  QPlainTextEdit* editor = FMemo->TextEdit();
  if (!editor) return;
  editor->setFont(FTextSettings->Font()->ToQFont());
  // Changing a copy of the editor's own palette keeps its other colours. fromRgba keeps the alpha
  // part, which a plain QColor built from the number would ignore.
  QPalette pal = editor->palette();
  pal.setColor(QPalette::Text, QColor::fromRgba(FTextSettings->FontColor()));
  editor->setPalette(pal);
}

// ---- reflection ----

QV_CLASS(TQvProImagePicture, TObject)
  .Property("FileName", &TQvProImagePicture::FileName, &TQvProImagePicture::SetFileName).Published()
  .Property("Url", &TQvProImagePicture::FileName, &TQvProImagePicture::SetFileName).Published()
QV_END_CLASS

QV_CLASS(TQvProImageProperties, TObject)
  .Property("Picture", &TQvProImageProperties::Picture, nullptr).Published()
  .Property("AutoSize", &TQvProImageProperties::AutoSize, &TQvProImageProperties::SetAutoSize).Published().Default(false)
QV_END_CLASS

QV_CLASS(TQvProImage, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProImage>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProImage(AOwner); }).Params({"AOwner"})
  .Property("PictureSourcePath", &TQvProImage::PictureSourcePath, &TQvProImage::SetPictureSourcePath).Published().Default("")
  .Property("Properties", [](TQvProImage& i) { return i.Properties(); }, nullptr).Published().Stored(false)
  .Property("Width", &TQvProImage::AlignedWidth, &TQvProImage::SetWidth).Stored(false)
  .Property("Height", &TQvProImage::AlignedHeight, &TQvProImage::SetHeight).Stored(false)
  .Method("qvSetImage", &TQvProImage::qvSetImage).Params({"ASource"})
  .Method("ResetSizeTracking", &TQvProImage::ResetSizeTracking)
QV_END_CLASS

QV_CLASS(TQVProMemo, TQvProVisualControl)
  .Factory(ComponentFactory<TQVProMemo>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVProMemo(AOwner); }).Params({"AOwner"})
  .Property("Text", &TQVProMemo::Text, &TQVProMemo::SetText).Published().Default("")
  .Property("TextPrompt", &TQVProMemo::TextPrompt, &TQVProMemo::SetTextPrompt).Published().Default("")
  .Property("ReadOnly", &TQVProMemo::ReadOnly, &TQVProMemo::SetReadOnly).Published().Default(false)
  .Property("OnChange", &TQVProMemo::OnChange, &TQVProMemo::OnChange).Published()
  .Property("qvTextSettings", &TQVProMemo::qvTextSettings, &TQVProMemo::SetQvTextSettings).Published().Stored(false)
  .Property("OnChangeTracking", &TQVProMemo::OnChangeTracking, &TQVProMemo::OnChangeTracking).Published()
  .Method("SetQvTextSettings", &TQVProMemo::SetQvTextSettings).Params({"Value"})
QV_END_CLASS
