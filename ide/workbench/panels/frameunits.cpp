/*
 * Shows a project's units as a list that can be filtered, and reports what the user picks through
 * callbacks. Rebuild fills the list and puts each document's project index in the item's tag;
 * clicks, Rename and Delete hand that tag, not the row, to the callbacks. The tags hold only while
 * the project's documents keep their order, so a change there calls for another Rebuild. Theme and
 * language are applied separately and in either order, since the icon colour falls back when no
 * theme is set.
 */
#include "ide/workbench/panels/frameunits.h"

#include "ide/model/applib.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitlistbox.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/menus.h"

namespace {

// Leaves room for both lines of an item, the name and the smaller kind label under it.
constexpr float kItemHeight = 44;
// The New button's icon colour until a theme is set.
constexpr TAlphaColor kNewIconNoTheme = 0xFF141A24;

// The key by which ListContextMenu later decides whether Rename and Delete are enabled. A form
// counts whatever its ModName; otherwise the whole ModName must match, so plain "PROJECT.SCRIPT"
// gives an empty key and both commands are greyed.
QString DataString(const TIDEDocument* ADocument)
{
  if (ADocument->Kind == ukForm)
    return QStringLiteral("form");
  if (ADocument->ModName.compare(QLatin1String("PROJECT.SCRIPT.UNIT"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("unit");
  return QString();
}

} // namespace

// Rebuild also matches the filter against this text, so what a typed "class" finds depends on the
// current language.
QString UnitListKindLabel(const TIDEDocument* ADocument)
{
  if (ADocument->Kind == ukForm)
    return Tr(QStringLiteral("Code-Design|Kod-Tasarım"));
  if (ADocument->Kind == ukClass)
    return Tr(QStringLiteral("Class|Sınıf"));
  return Tr(QStringLiteral("Code|Kod"));
}

TFrameUnits::TFrameUnits(TComponent* AOwner) : TFrame(AOwner)
{
  SetBounds(0, 0, 220, 400);
  RootLayout = new TLayout(this);
  RootLayout->SetParent(this);
  RootLayout->SetAlign(TAlignLayout::Client);
  LytHeader = new TLayout(this);
  LytHeader->SetName(QStringLiteral("LytHeader"));
  LytHeader->SetParent(RootLayout);
  LytHeader->SetAlign(TAlignLayout::Top);
  LytHeader->SetHeight(32);
  BtnNew = new TKitButton(this);
  BtnNew->SetName(QStringLiteral("BtnNew"));
  BtnNew->SetParent(LytHeader);
  BtnNew->SetAlign(TAlignLayout::Left);
  BtnNew->SetBounds(0, 0, 56, 24);
  BtnNew->SetText(QStringLiteral("New"));
  // The handlers capture nothing: the frame given to Make comes back as AData.
  BtnNew->OnClick = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    auto* self = static_cast<TFrameUnits*>(AData);
    if (self->OnNew)
      self->OnNew(self);
  });
  LblTitle = new TLabel(this);
  LblTitle->SetName(QStringLiteral("LblTitle"));
  LblTitle->SetParent(LytHeader);
  LblTitle->SetAlign(TAlignLayout::Client);
  LblTitle->SetText(QStringLiteral("Units"));
  EdtFilter = new TEdit(this);
  EdtFilter->SetName(QStringLiteral("EdtFilter"));
  EdtFilter->SetParent(RootLayout);
  EdtFilter->SetAlign(TAlignLayout::Top);
  EdtFilter->SetHeight(26);
  // Both edit events share this handler. Running it twice for one edit gives the same list,
  // because Rebuild starts by clearing.
  auto refilter = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    auto* self = static_cast<TFrameUnits*>(AData);
    self->Rebuild(self->FProject);
  });
  EdtFilter->OnChange = refilter;
  EdtFilter->OnChangeTracking = refilter;
  LstUnits = new TListBox(this);
  LstUnits->SetName(QStringLiteral("LstUnits"));
  LstUnits->SetParent(RootLayout);
  LstUnits->SetAlign(TAlignLayout::Client);
  FList = new TKitListBox(this);
  FList->SetName(QStringLiteral("LstUnitsKit"));
  // FList takes the place of LstUnits here; filling, selection and painting then go to FList
  // alone.
  KitReplaceControl(FList, LstUnits);
  KitStyleListBox(FList);
  FList->SetFixedItemHeight(kItemHeight);
  FList->OnItemClick = TKitListItemEvent::Make(this, [](void* AData, TObject*, qint32 AIndex) {
    auto* self = static_cast<TFrameUnits*>(AData);
    if (AIndex >= 0 && AIndex < self->FList->Count() && self->OnActivate)
      self->OnActivate(self, int(self->FList->Items(AIndex)->Tag()));
  });
  // Assigning through the TMethod base bypasses the event's type check, so the argument list given
  // to TEventOf must be kept equal to TMouseEvent's by hand.
  TMouseEvent mouseUp;
  static_cast<TMethod&>(mouseUp) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
      this, [](void* AData, TObject* ASender, TMouseButton AButton, TShiftState, float AX, float AY) {
        if (AButton != mbRight)
          return;
        auto* self = static_cast<TFrameUnits*>(AData);
        QPointF p(AX, AY);
        // The coordinates belong to the sender, which may be a control other than the list. With
        // no scaling, a release at (10, 5) in a child placed at (0, 88) becomes (10, 93) in the
        // list.
        if (auto* c = dynamic_cast<TControl*>(ASender); c && c != self->FList)
          p = self->FList->AbsoluteToLocal(c->LocalToAbsolute(p));
        self->ListContextMenu(float(p.x()), float(p.y()));
      });
  KitSetListMouseEvents(FList, TMouseEvent(), TMouseMoveEvent(), mouseUp);
}

TFrameUnits::~TFrameUnits() = default;

// Rows already in the list keep their old kind labels, since those are translated when Rebuild
// adds them; a language change needs a Rebuild too.
void TFrameUnits::ApplyStrings()
{
  LblTitle->SetText(Tr(QStringLiteral("Units|Birimler")));
  BtnNew->SetText(Tr(QStringLiteral("New|Yeni")));
  EdtFilter->SetTextPrompt(Tr(QStringLiteral("Filter units…|Birimlerde ara…")));
  SetKitButtonIcon(BtnNew, QStringLiteral("plus"), FTheme ? TAlphaColor(FTheme->Text()) : kNewIconNoTheme, false);
  // The two menu items are null until the menu has been built, so this call must come before their
  // texts are set.
  ContextMenu();
  FMnuRename->SetText(Tr(QStringLiteral("Rename|Yeniden adlandır")));
  FMnuDelete->SetText(Tr(QStringLiteral("Delete|Sil")));
}

TPopupMenu* TFrameUnits::ContextMenu()
{
  if (FMenu)
    return FMenu;
  FMenu = new TPopupMenu(this);
  FMenu->SetName(QStringLiteral("MenuUnits"));
  const auto item = [this](const char* AName, const QString& AText, TNotifyEvent::Handler AClick) {
    auto* mi = new TMenuItem(this);
    mi->SetName(QString::fromLatin1(AName));
    mi->SetParent(FMenu);
    mi->SetText(AText);
    mi->OnClick = TNotifyEvent::Make(this, AClick);
    return mi;
  };
  // The target is read at click time. It is -1 until a menu has been opened and again after each
  // Rebuild, and the command then does nothing.
  FMnuRename = item("MnuRename", Tr(QStringLiteral("Rename|Yeniden adlandır")), [](void* AData, TObject*) {
    auto* self = static_cast<TFrameUnits*>(AData);
    if (self->FContextIndex >= 0 && self->OnRename)
      self->OnRename(self, self->FContextIndex);
  });
  FMnuDelete = item("MnuDelete", Tr(QStringLiteral("Delete|Sil")), [](void* AData, TObject*) {
    auto* self = static_cast<TFrameUnits*>(AData);
    if (self->FContextIndex >= 0 && self->OnDelete)
      self->OnDelete(self, self->FContextIndex);
  });
  return FMenu;
}

void TFrameUnits::ListContextMenu(float AX, float AY)
{
  // A miss leaves the selection alone, so a release below the last row opens the menu for the unit
  // already selected; with nothing selected no menu appears.
  const qint32 at = FList->ItemAtPoint(AX, AY);
  if (at >= 0)
    FList->SetItemIndex(at);
  const TKitListBoxItem* item = FList->Selected();
  if (!item)
    return;
  // Kept in a field because the menu handlers receive no index of their own.
  FContextIndex = int(item->Tag());
  const bool editable = item->DataString() == QLatin1String("form") || item->DataString() == QLatin1String("unit");
  ContextMenu();
  FMnuRename->SetEnabled(editable);
  FMnuDelete->SetEnabled(editable);
  const QPointF screen = FList->LocalToScreen(QPointF(AX, AY));
  FMenu->Popup(float(screen.x()), float(screen.y()));
}

void TFrameUnits::ApplyTheme(TIDETheme* ATheme)
{
  // Stored even when null, so that ApplyStrings goes back to the fallback icon colour; the
  // controls keep their earlier paint.
  FTheme = ATheme;
  if (!ATheme)
    return;
  PaintLabel(ATheme, LblTitle, true);
  // Size and Style are taken out of the styled settings so that the size and bold set next are
  // used instead of the style's values.
  LblTitle->SetStyledSettings(LblTitle->StyledSettings() -
                              TStyledSettings{TStyledSetting::Size, TStyledSetting::Style});
  LblTitle->Font()->SetSize(11);
  LblTitle->Font()->SetStyle(TFontStyles{fsBold});
  KitPrepareButton(BtnNew);
  PaintButton(ATheme, BtnNew, false);
  SetKitButtonIcon(BtnNew, QStringLiteral("plus"), ATheme->Text(), false);
  PaintEdit(ATheme, EdtFilter);
  PaintKitListBox(ATheme, FList);
}

// A null project leaves the list empty and both indexes at -1, while Filter() still returns the
// text of the last rebuild that had a project.
void TFrameUnits::Rebuild(TIDEProject* AProject)
{
  FProject = AProject;
  FList->Clear();
  FActiveIndex = -1;
  // The old index could now mean another document, so a menu command must not act on it.
  FContextIndex = -1;
  if (!AProject)
    return;
  FActiveIndex = AProject->ActiveIndex();
  FFilter = EdtFilter->Text().trimmed();
  const QString filter = FFilter.toUpper();
  for (int i = 0; i < AProject->Count(); ++i) {
    const TIDEDocument* doc = AProject->GetDocument(i);
    const QString label = UnitListKindLabel(doc);
    // Name and label are searched as one upper-case string: for a unit "Main" labelled "Code", the
    // filter "main code" matches "MAIN CODE". A blank filter lets every unit through.
    if (!filter.isEmpty() && !(doc->Name + u' ' + label).toUpper().contains(filter))
      continue;
    // Names come from cloud records: plain text inside the markup.
    TKitListBoxItem* item = FList->AddItem(doc->Name.toHtmlEscaped() + QStringLiteral("<br/><font size=\"10\">") +
                                           label.toHtmlEscaped() + QStringLiteral("</font>"));
    // The index in the project, not the row: if the filter hides document 0, the first row carries
    // tag 1.
    item->SetTag(i);
    item->SetDataString(DataString(doc));
  }
  // Looked up by tag because rows and project indexes differ under a filter.
  FList->SetItemIndex(FList->IndexOfTag(FActiveIndex));
}
