#pragma once
// TqvDrawForm: a ready-made drawing screen for scripts. A paint box fills the form; a menu
// panel holds the tool list (none, pen, line, filled and outlined rectangle and ellipse,
// erase, clear); a bottom toolbar has the two colour boxes and the line-thickness track bar;
// a top toolbar and an icons list complete it. Everything but the menu panel starts hidden:
// DrawApp(True) shows it.

#include "components/forms/script_forms.h"
#include "platform/ui/graphics/alphacolor.h"

#include <map>
#include <memory>

class TBitmap;
class TComboColorBox;
class TImage;
class TLabel;
class TListBox;
class TListBoxItem;
class TPanel;
class TqvPaintBox;
class TRectangle;
class TSaveDialog;
class TShadowEffect;
class TText;
class TToolBar;
class TTrackBar;
class TButton;

class TqvDrawForm : public TqvStyleForm {
  QV_OBJECT(TqvDrawForm)
  explicit TqvDrawForm(TComponent* AOwner = nullptr) : TqvStyleForm(AOwner) {}
  ~TqvDrawForm() override;

  void DrawApp(bool AVisible);
  void IconsListClear();
  void IconsListAddNewItem(const QString& AUrlFile);
  void IconsListAddNewItemByBitmap(TBitmap* ABitmap);
  // The picture an icons-list item carries (null when none).
  TBitmap* IconBitmap(TListBoxItem* item) const;
  TqvPaintBox* PaintBox() const { return FPaintBox; }
  TAlphaColor OriginalFGColor() const { return FOriginalFGColor; }
  TAlphaColor OriginalBGColor() const { return FOriginalBGColor; }

  // The handlers (public so tests and form texts reach them).
  void DrawListBoxChange();
  void LineThicknessTBChange();

  TToolBar* ToolBarTop = nullptr;
  TLabel* LblAppName = nullptr;
  TShadowEffect* FormShadowEffect = nullptr;
  TButton* ScreenshotButton = nullptr;
  TImage* DragImage = nullptr;
  TListBox* IconsListBox = nullptr;
  TPanel* PanelMenu = nullptr;
  TRectangle* Rectangle1 = nullptr;
  TListBox* DrawListBox = nullptr;
  TListBoxItem* BtnNoneDraw = nullptr;
  TListBoxItem* BtnDrawPen = nullptr;
  TListBoxItem* BtnDrawLine = nullptr;
  TListBoxItem* BtnDrawFilledRectangle = nullptr;
  TListBoxItem* BtnDrawLineRectangle = nullptr;
  TListBoxItem* BtnDrawFilledEllipse = nullptr;
  TListBoxItem* BtnDrawLineEllipse = nullptr;
  TListBoxItem* BtnDrawErase = nullptr;
  TListBoxItem* BtnDrawClear = nullptr;
  TToolBar* Toolbar = nullptr;
  TComboColorBox* ForegroundColorBox = nullptr;
  TComboColorBox* BackgroundColorBox = nullptr;
  TImage* ImageMenu = nullptr;
  TTrackBar* LineThicknessTB = nullptr;
  TText* LineWidthText = nullptr;
  TListBoxItem* ListBoxItem[9] = {};
  TSaveDialog* SaveDialog1 = nullptr;
  TButton* TakePhotoButton = nullptr;

protected:
  void InitializeForm() override;

private:
  TqvPaintBox* FPaintBox = nullptr;
  TAlphaColor FOriginalFGColor = 0, FOriginalBGColor = 0;
  std::map<TListBoxItem*, std::unique_ptr<TBitmap>> FIconBitmaps;
};
