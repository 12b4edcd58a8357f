#pragma once
// The look of a Pro component: fill and border colours, rounding, font, alignment, picture
// options, list layout metrics and a drop shadow, kept in one settings object that announces
// every effective change through OnChange (the owning component applies the settings there).
//
// Setter rule, shared by every writable property: the value passed in is compared with the
// stored one (doubles with SameValue at 1e-12, singles at 1e-4; FontWeight alone is clamped
// before the comparison); an equal value does nothing, a different one is stored (clamped
// where the property says so), its side effects are applied and Changed is called once.
// BeginUpdate/EndUpdate defer notifications to the outermost EndUpdate, which always
// notifies once; only the Assign operations use the pair.

#include "platform/component/component.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/graphics/textsettings.h"

#include <memory>

enum TQvFontAlign : quint8 { faLeading, faCenter, faTrailing };
QV_ENUM(TQvFontAlign, "faLeading", "faCenter", "faTrailing")

enum TQvListViewType : quint8 { lvList, lvIcon, lvWaterFall };
QV_ENUM(TQvListViewType, "lvList", "lvIcon", "lvWaterFall")

class TQvTextSettings;
class TQvFontSettings;

class TQvProSettings : public TPersistent {
  QV_OBJECT(TQvProSettings)
  TQvProSettings();
  ~TQvProSettings() override;
  // The virtual constructor: a new object of the same class with its defaults.
  virtual TQvProSettings* CreateNew() const { return new TQvProSettings; }

  void Assign(const TPersistent* source) override;
  virtual void Changed();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  TNotifyEvent OnChange;

  TQvProSettings* BackColor() { return this; }
  TQvTextSettings* TextSettings() const { return FTextSettings.get(); }

  TAlphaColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TAlphaColor v);
  TAlphaColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TAlphaColor v);
  bool IsTransparent() const { return FIsTransparent; }
  void SetIsTransparent(bool v);
  bool IsFill() const { return FIsFill; }
  void SetIsFill(bool v);
  double RoundHeight() const { return FRoundHeight; }
  void SetRoundHeight(double v);
  double RoundWidth() const { return FRoundWidth; }
  void SetRoundWidth(double v);
  bool IsRound() const { return FIsRound; }
  void SetIsRound(bool v);
  double BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(double v);
  float CornerRadius() const { return FCornerRadius; }
  void SetCornerRadius(float v);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor v);
  QString FontName() const { return FFontName; }
  void SetFontName(const QString& v);
  float FontSize() const { return FFontSize; }
  void SetFontSize(float v);
  TFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles v);
  qint32 FontWeight() const { return FFontWeight; }
  void SetFontWeight(qint32 v);
  TQvFontAlign FontVertAlign() const { return FFontVertAlign; }
  void SetFontVertAlign(TQvFontAlign v);
  TQvFontAlign FontHorzAlign() const { return FFontHorzAlign; }
  void SetFontHorzAlign(TQvFontAlign v);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool PictureAutoFit() const { return FPictureAutoFit; }
  void SetPictureAutoFit(bool v);
  bool PictureStretch() const { return FPictureStretch; }
  void SetPictureStretch(bool v);
  QString PictureSource() const { return FPictureSource; }
  void SetPictureSource(const QString& v);
  TQvListViewType ViewType() const { return FViewType; }
  void SetViewType(TQvListViewType v);
  qint32 ColCount() const { return FColCount; }
  void SetColCount(qint32 v);
  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float v);
  float ItemWidth() const { return FItemWidth; }
  void SetItemWidth(float v);
  float ItemSpace() const { return FItemSpace; }
  void SetItemSpace(float v);
  bool ShadowEnabled() const { return FShadowEnabled; }
  void SetShadowEnabled(bool v);
  TAlphaColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TAlphaColor v);
  float ShadowOpacity() const { return FShadowOpacity; }
  void SetShadowOpacity(float v);
  float ShadowSoftness() const { return FShadowSoftness; }
  void SetShadowSoftness(float v);
  float ShadowDistance() const { return FShadowDistance; }
  void SetShadowDistance(float v);

private:
  int FUpdateCount = 0;
  std::unique_ptr<TQvTextSettings> FTextSettings;
  TAlphaColor FBackgroundColor = 0xFFFFFFFF;
  TAlphaColor FBorderColor = 0xFF000000;
  bool FIsTransparent = true;
  bool FIsFill = false;
  double FRoundHeight = 6;
  double FRoundWidth = 6;
  bool FIsRound = false;
  double FBorderWidth = 0;
  float FCornerRadius = 0;
  TAlphaColor FFontColor = 0xFF000000;
  QString FFontName = QStringLiteral("Segoe UI");
  float FFontSize = 12;
  TFontStyles FFontStyle;
  qint32 FFontWeight = 0;
  TQvFontAlign FFontVertAlign = faCenter;
  TQvFontAlign FFontHorzAlign = faCenter;
  bool FAutoSize = false;
  bool FWordWrap = false;
  bool FPictureAutoFit = false;
  bool FPictureStretch = false;
  QString FPictureSource;
  TQvListViewType FViewType = lvIcon;
  qint32 FColCount = -1;
  float FItemHeight = 60;
  float FItemWidth = 60;
  float FItemSpace = 0;
  bool FShadowEnabled = false;
  TAlphaColor FShadowColor = 0xFF000000;
  float FShadowOpacity = 0.25f;
  float FShadowSoftness = 0.3f;
  float FShadowDistance = 3;
};

class TQvProButtonSettings : public TQvProSettings {
  QV_OBJECT(TQvProButtonSettings)
  TQvProButtonSettings();
  TQvProSettings* CreateNew() const override { return new TQvProButtonSettings; }
  void Assign(const TPersistent* source) override;

  TAlphaColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(TAlphaColor v);
  TAlphaColor PressedColor() const { return FPressedColor; }
  void SetPressedColor(TAlphaColor v);
  TAlphaColor DisabledColor() const { return FDisabledColor; }
  void SetDisabledColor(TAlphaColor v);
  TAlphaColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TAlphaColor v);
  TAlphaColor SelectedHoverColor() const { return FSelectedHoverColor; }
  void SetSelectedHoverColor(TAlphaColor v);
  TAlphaColor SelectedPressedColor() const { return FSelectedPressedColor; }
  void SetSelectedPressedColor(TAlphaColor v);
  TAlphaColor SelectedFontColor() const { return FSelectedFontColor; }
  void SetSelectedFontColor(TAlphaColor v);
  TAlphaColor SelectedBorderColor() const { return FSelectedBorderColor; }
  void SetSelectedBorderColor(TAlphaColor v);
  double SelectedBorderWidth() const { return FSelectedBorderWidth; }
  void SetSelectedBorderWidth(double v);

private:
  TAlphaColor FHoverColor = 0;
  TAlphaColor FPressedColor = 0;
  TAlphaColor FDisabledColor = 0;
  TAlphaColor FSelectedColor = 0;
  TAlphaColor FSelectedHoverColor = 0;
  TAlphaColor FSelectedPressedColor = 0;
  TAlphaColor FSelectedFontColor = 0;
  TAlphaColor FSelectedBorderColor = 0;
  double FSelectedBorderWidth = 0;
};

// The list view keeps its own layout metrics under the base names, with their own defaults
// and clamps; they hide the base ones for scripts and form texts.
class TQvProListViewSettings : public TQvProSettings {
  QV_OBJECT(TQvProListViewSettings)
  TQvProListViewSettings();
  TQvProSettings* CreateNew() const override { return new TQvProListViewSettings; }
  void Assign(const TPersistent* source) override;

  TQvListViewType ViewType() const { return FLvViewType; }
  void SetViewType(TQvListViewType v);
  qint32 ColCount() const { return FLvColCount; }
  void SetColCount(qint32 v);
  float ItemHeight() const { return FLvItemHeight; }
  void SetItemHeight(float v);
  float ItemWidth() const { return FLvItemWidth; }
  void SetItemWidth(float v);
  float ItemSpace() const { return FLvItemSpace; }
  void SetItemSpace(float v);

private:
  TQvListViewType FLvViewType = lvList;
  qint32 FLvColCount = 1;
  float FLvItemHeight = 64;
  float FLvItemWidth = 180;
  float FLvItemSpace = 12;
};

// The font part of a settings object in the shape of the platform's font. Without an owner
// it reads the settings defaults and ignores writes.
class TQvFontSettings : public TObject {
  QV_OBJECT(TQvFontSettings)
  explicit TQvFontSettings(TQvProSettings* owner = nullptr) : FOwner(owner) {}

  float Size() const;
  void SetSize(float v);
  QString Family() const;
  void SetFamily(const QString& v);
  void AssignStyleFromVariant(const Variant& value);
  qint32 StyleAsInt() const;
  TQvProSettings* Owner() const { return FOwner; }

private:
  TQvProSettings* FOwner;
};

// The text part of a settings object in the shape of the platform's text settings.
class TQvTextSettings : public TObject {
  QV_OBJECT(TQvTextSettings)
  explicit TQvTextSettings(TQvProSettings* owner = nullptr);
  ~TQvTextSettings() override;

  TQvFontSettings* Font() const { return FFont.get(); }
  bool WordWrap() const;
  void SetWordWrap(bool v);
  TAlphaColor FontColor() const;
  void SetFontColor(TAlphaColor v);
  TTextAlign HorzAlign() const;
  void SetHorzAlign(TTextAlign v);
  TTextAlign VertAlign() const;
  void SetVertAlign(TTextAlign v);

private:
  TQvProSettings* FOwner;
  std::unique_ptr<TQvFontSettings> FFont;
};

TTextAlign QvFontAlignToTextAlign(TQvFontAlign a);
TQvFontAlign QvTextAlignToFontAlign(TTextAlign a);

// The style set as a bit mask: bit 0 fsBold, 1 fsItalic, 2 fsUnderline, 3 fsStrikeOut.
qint32 FontStylesToInt(TFontStyles styles);
// Null or Empty: the empty set; a one-dimensional array: the styles its elements name (0..3,
// other values ignored); anything else: an integer whose low eight bits are the set.
TFontStyles FontStylesFromVariant(const Variant& value);
