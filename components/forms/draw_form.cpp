/*
 * Builds a drawing screen whose controls steer one paint box: the tool list picks its drawing
 * function, the colour boxes and track bar set its colours and thickness. InitializeForm creates
 * and wires the controls, then hides most of them through DrawApp. Picking a tool runs
 * DrawListBoxChange, which first undoes what an earlier Erase did to the colour boxes and then
 * applies the tool's table row. The icons list stands apart, with its pictures held in a map keyed
 * by item.
 */
#include "components/forms/draw_form.h"

#include "components/forms/paint_box.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/effect.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <cmath>

namespace {
struct Tool {
  TFunctionDraw Func;
  bool NoFill;
};
// Indexed by DrawListBox's ItemIndex, so the rows must keep the order of the items InitializeForm
// adds. Filled and outlined shapes share a function and differ in NoFill; Erase, row 7, is a
// filled rectangle.
constexpr Tool kTools[] = {{fdNone, false},      {fdPen, false},     {fdLine, false},
                           {fdRectangle, false}, {fdRectangle, true}, {fdEllipse, false},
                           {fdEllipse, true},    {fdRectangle, false}, {fdFillBgr, false}};
constexpr int kEraseIndex = 7;
}  // namespace

// The null checks matter because a form whose building failed part-way, or that was never built,
// still has null fields here.
TqvDrawForm::~TqvDrawForm() {
  // The components go after this destructor; their events must not reach a half-destroyed form.
  for (TListBox* l : {DrawListBox, IconsListBox})
    if (l) {
      l->OnChange = TNotifyEvent{};
      l->OnClick = TNotifyEvent{};
    }
  for (TComboColorBox* c : {ForegroundColorBox, BackgroundColorBox})
    if (c) c->OnChange = TNotifyEvent{};
  if (LineThicknessTB) LineThicknessTB->OnChange = TNotifyEvent{};
  if (FPaintBox) FPaintBox->OnMouseDown = TMouseEvent{};
}

void TqvDrawForm::InitializeForm() {
  TqvStyleForm::InitializeForm();
  ToolBarTop = Add<TToolBar>("ToolBarTop", this);
  ToolBarTop->SetAlign(TAlignLayout::Top);
  LblAppName = Add<TLabel>("LblAppName", ToolBarTop);
  FormShadowEffect = Add<TShadowEffect>("FormShadowEffect", ToolBarTop);
  ScreenshotButton = Add<TButton>("ScreenshotButton", ToolBarTop);
  DragImage = Add<TImage>("DragImage", this);
  DragImage->SetVisible(false);
  IconsListBox = Add<TListBox>("IconsListBox", this);
  PanelMenu = Add<TPanel>("PanelMenu", this);
  PanelMenu->BringToFront();
  Rectangle1 = Add<TRectangle>("Rectangle1", PanelMenu);
  DrawListBox = Add<TListBox>("DrawListBox", PanelMenu);
  const struct {
    TListBoxItem** Field;
    const char* Name;
    const char* Text;
  } items[] = {{&BtnNoneDraw, "BtnNoneDraw", "None"},
               {&BtnDrawPen, "BtnDrawPen", "Pen"},
               {&BtnDrawLine, "BtnDrawLine", "Line"},
               {&BtnDrawFilledRectangle, "BtnDrawFilledRectangle", "Filled Rectangle"},
               {&BtnDrawLineRectangle, "BtnDrawLineRectangle", "Rectangle"},
               {&BtnDrawFilledEllipse, "BtnDrawFilledEllipse", "Filled Ellipse"},
               {&BtnDrawLineEllipse, "BtnDrawLineEllipse", "Ellipse"},
               {&BtnDrawErase, "BtnDrawErase", "Erase"},
               {&BtnDrawClear, "BtnDrawClear", "Clear"}};
  for (const auto& i : items) {
    *i.Field = Add<TListBoxItem>(i.Name, DrawListBox);
    (*i.Field)->SetText(QString::fromLatin1(i.Text));
  }
  Toolbar = Add<TToolBar>("Toolbar", this);
  Toolbar->SetAlign(TAlignLayout::Bottom);
  Toolbar->BringToFront();
  ForegroundColorBox = Add<TComboColorBox>("ForegroundColorBox", Toolbar);
  BackgroundColorBox = Add<TComboColorBox>("BackgroundColorBox", Toolbar);
  ImageMenu = Add<TImage>("ImageMenu", Toolbar);
  LineThicknessTB = Add<TTrackBar>("LineThicknessTB", Toolbar);
  LineWidthText = Add<TText>("LineWidthText", Toolbar);
  for (int i = 0; i < 9; ++i) {
    const QByteArray name = "ListBoxItem" + QByteArray::number(i + 1);
    ListBoxItem[i] = Add<TListBoxItem>(name.constData(), IconsListBox);
    ListBoxItem[i]->SetText(QString::fromLatin1(name));
  }
  SaveDialog1 = Add<TSaveDialog>("SaveDialog1", nullptr);
  TakePhotoButton = Add<TButton>("TakePhotoButton", ToolBarTop);

  ForegroundColorBox->SetColor(0xFF000000);
  BackgroundColorBox->SetColor(0xFFFFFFFF);
  // Attached after the first colours are set and before the paint box exists, hence the null
  // check. The pointer d is the one given to Make, so the cast must name the type of this.
  ForegroundColorBox->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* f = static_cast<TqvDrawForm*>(d);
    if (f->FPaintBox) f->FPaintBox->SetForegroundColor(f->ForegroundColorBox->Color());
  });
  BackgroundColorBox->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* f = static_cast<TqvDrawForm*>(d);
    if (f->FPaintBox) f->FPaintBox->SetBackgroundColor(f->BackgroundColorBox->Color());
  });
  DrawListBox->OnChange =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TqvDrawForm*>(d)->DrawListBoxChange(); });
  // A click on the tool already selected need not change the index, so clicking closes the menu as
  // well.
  DrawListBox->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TqvDrawForm*>(d)->PanelMenu->SetVisible(false); });

  FPaintBox = Add<TqvPaintBox>("PaintBox", this);
  FPaintBox->SendToBack();
  FOriginalFGColor = FOriginalBGColor = 0;
  FPaintBox->SetForegroundColor(ForegroundColorBox->Color());
  FPaintBox->SetBackgroundColor(BackgroundColorBox->Color());
  FPaintBox->SetAlign(TAlignLayout::Client);
  static_cast<TMethod&>(FPaintBox->OnMouseDown) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
      this, [](void* d, TObject*, TMouseButton, TShiftState, float, float) {
        static_cast<TqvDrawForm*>(d)->PanelMenu->SetVisible(false);
      });
  FPaintBox->Margins()->SetAll(10, 10, 5, 10);
  FPaintBox->SetFuncDraw(fdPen);
  LineThicknessTB->SetMin(1);
  LineThicknessTB->SetMax(20);
  LineThicknessTB->SetValue(3);
  LineThicknessTB->OnChange =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TqvDrawForm*>(d)->LineThicknessTBChange(); });
  // Passed on directly, because the track bar took its value before OnChange was attached.
  FPaintBox->SetThickness(3);
  LineWidthText->SetText(QString::number(std::lround(LineThicknessTB->Value())));
  // Raised again now that the later controls exist, the menu first and the bottom toolbar last, so
  // the toolbar ends in front.
  PanelMenu->BringToFront();
  Toolbar->BringToFront();
  DrawApp(false);
}

// The paint box gets the exact value and the text the nearest whole number: 3.6 is passed on as
// 3.6 and shown as 4.
void TqvDrawForm::LineThicknessTBChange() {
  if (FPaintBox) FPaintBox->SetThickness(LineThicknessTB->Value());
  LineWidthText->SetText(QString::number(std::lround(LineThicknessTB->Value())));
}

void TqvDrawForm::DrawListBoxChange() {
  PanelMenu->SetVisible(false);
  if (!FPaintBox) return;
  FPaintBox->SetNoFill(false);
  // Runs before the index check, so losing the selection also restores the colours. Zero means
  // nothing is saved; clearing each field keeps later tool changes from overwriting colours the
  // user has picked since.
  if (FOriginalBGColor != 0) {
    BackgroundColorBox->SetColor(FOriginalBGColor);
    FOriginalBGColor = 0;
  }
  if (FOriginalFGColor != 0) {
    ForegroundColorBox->SetColor(FOriginalFGColor);
    FOriginalFGColor = 0;
  }
  const int index = DrawListBox->ItemIndex();
  if (index < 0 || index > 8) return;
  if (index == kEraseIndex) {
    // Erasing paints in the background colour (both boxes take it), not in black.
    FOriginalFGColor = ForegroundColorBox->Color();
    FOriginalBGColor = BackgroundColorBox->Color();
    // Both originals must be saved before either box changes. Black on white becomes white on
    // white, and the next tool change brings black back. Only the boxes are set here; passing the
    // colour to the paint box is left to their OnChange handlers.
    ForegroundColorBox->SetColor(FOriginalBGColor);
    BackgroundColorBox->SetColor(FOriginalBGColor);
  }
  FPaintBox->SetFuncDraw(kTools[index].Func);
  FPaintBox->SetNoFill(kTools[index].NoFill);
}

void TqvDrawForm::DrawApp(bool AVisible) {
  if (FPaintBox) FPaintBox->SetVisible(AVisible);
  Toolbar->SetVisible(AVisible);
  IconsListBox->SetVisible(AVisible);
  ToolBarTop->SetVisible(AVisible);
}

// The map goes with the items: its keys are item addresses, and a new item at a reused address
// could otherwise find an old picture.
void TqvDrawForm::IconsListClear() {
  IconsListBox->Clear();
  FIconBitmaps.clear();
}

void TqvDrawForm::IconsListAddNewItem(const QString& AUrlFile) {
  auto* item = new TListBoxItem(this);
  item->SetParent(IconsListBox);
  item->SetText(AUrlFile);
}

void TqvDrawForm::IconsListAddNewItemByBitmap(TBitmap* ABitmap) {
  auto* item = new TListBoxItem(this);
  item->SetParent(IconsListBox);
  item->SetText(QStringLiteral("Bitmap"));
  if (ABitmap) {
    // The map owns a bitmap made for this item, so ownership of ABitmap stays with the caller.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(ABitmap);
    FIconBitmaps[item] = std::move(copy);
  }
}

TBitmap* TqvDrawForm::IconBitmap(TListBoxItem* item) const {
  auto it = FIconBitmaps.find(item);
  return it == FIconBitmaps.end() ? nullptr : it->second.get();
}

// Instances made by this factory go through CreateNewOf, so InitializeForm has run, but the
// component-created hook is not called here.
QV_CLASS(TqvDrawForm, TqvStyleForm)
  .Factory([](TObject* owner) -> TObject* { return TFrmQuorvelBasisForm::CreateNewOf<TqvDrawForm>(AsComponentOwner(owner)); })
  .Property("PaintBox", &TqvDrawForm::PaintBox)
  .Method("DrawApp", &TqvDrawForm::DrawApp).Params({"AVisible"})
  .Method("IconsListClear", &TqvDrawForm::IconsListClear)
  .Method("IconsListAddNewItem", &TqvDrawForm::IconsListAddNewItem).Params({"AUrlFile"})
  .Method("IconsListAddNewItemByBitmap", &TqvDrawForm::IconsListAddNewItemByBitmap).Params({"ABitmap"})
QV_END_CLASS
