/*
 * Builds one form that shows the workbench controls side by side, paints it with a theme and opens
 * sample overlays and dialogs by page name. BuildGallery creates the controls, stores their
 * pointers in a static record and ends by calling PaintGallery, which reads the same record and
 * can run again when the theme changes. OpenGalleryPage also works on that record, so BuildGallery
 * has to come first. Dialog pages return a new window to the caller, while the other pages act on
 * the gallery form itself and return null.
 */
#include "gallery.h"

#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/kit/dlgfind.h"
#include "ide/workbench/kit/dlgnewunit.h"
#include "ide/workbench/kit/helpoverlays.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/idedialogs.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/panelwait.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/kit/kittreeview.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"

namespace {

// The position in this array decides both the cell an icon gets in BuildGallery and the picture
// PaintGallery puts there. Inserting a name shifts the later ones, including index 37, "stop",
// which is painted in the danger colour.
const char* const kIcons[] = {
    "arrow-down", "bug", "building", "calendar-solid-full", "chart-simple-solid-full", "check", "chevrons-left",
    "circle-info", "circle-question", "clock-rotate-left-solid-full", "clone", "cloud-arrow-down", "cloud-arrow-up",
    "cloud-solid-full", "code-branch", "code-commit", "cube", "file-code", "floppy-disk", "folder-open",
    "folder-tree", "forward", "gear", "globe", "hard-drive-solid-full", "keyboard", "layer-group",
    "magnifying-glass", "minus", "mobile-screen-button", "network-wired", "pen", "play", "plus",
    "right-from-bracket", "rotate", "share", "stop", "store", "table-columns", "trash", "user", "users",
    "window-maximize", "xmark"};

// The gallery's own parts, found again by name when repainting.
struct TGalleryParts {
  TLabel* Title = nullptr;
  TLabel* Muted = nullptr;
  TEdit* Edit = nullptr;
  TMemo* Memo = nullptr;
  TListBox* List = nullptr;
  TTreeView* Tree = nullptr;
  TButton* Neutral = nullptr;
  TButton* Primary = nullptr;
  TSpeedButton* Tool = nullptr;
  TRectangle* Separator = nullptr;
  // Holds one child per entry of kIcons, in the same order; PaintGallery relies on that match.
  TLayout* IconGrid = nullptr;
  TLayout* WaitArea = nullptr;
  // The UI pack's controls.
  TKitListBox* KitList = nullptr;
  TKitTreeView* KitTree = nullptr;
  TKitGrid* KitGrid = nullptr;
  TKitTabSet* KitTabs = nullptr;
  TKitEdit* KitEdit = nullptr;
  TKitButton* KitNeutral = nullptr;
  TKitButton* KitPrimary = nullptr;
  // Held by value in the static record, so the wait state outlives the OpenGalleryPage call that
  // activates it.
  TIDEPanelWait Wait;
};

// The form argument does not select anything: every call returns the same record, and building a
// second gallery would overwrite the pointers of the first.
TGalleryParts& Parts(TForm* AForm) {
  // One gallery per process.
  static TGalleryParts parts;
  (void)AForm;
  return parts;
}

// Creates a control with the form as constructor argument and then places it under AParent, which
// may be a layout inside the form. The bounds count from that parent, as the icon cells starting
// at 0, 0 show.
template <class T>
T* Add(TForm* AForm, TFmxObject* AParent, float AX, float AY, float AW, float AH) {
  auto* c = new T(AForm);
  c->SetParent(AParent);
  c->SetBounds(AX, AY, AW, AH);
  return c;
}

// Fills the project on the first call only; later calls find a non-zero count and return the same
// object. Being static, it stays valid for a dialog that keeps its address.
TIDEProject& SampleProject() {
  static TIDEProject project;
  if (project.Count() == 0) {
    const std::pair<const char*, TIDEUnitKind> units[] = {{"Main", ukCode}, {"Form1", ukForm}, {"Orders", ukForm}, {"Helper", ukClass}};
    for (auto [name, kind] : units) {
      TIDEDocument* d = project.AddDocument();
      d->Name = QString::fromLatin1(name);
      d->Kind = kind;
    }
  }
  return project;
}

}  // namespace

// These names must match the comparisons in OpenGalleryPage. "controls" has no branch there, so it
// gives null and leaves the plain form as it is.
QStringList GalleryPages() {
  return {QStringLiteral("controls"), QStringLiteral("wait"),    QStringLiteral("alert"),  QStringLiteral("snippet"),
          QStringLiteral("help"),     QStringLiteral("about"),   QStringLiteral("newunit"), QStringLiteral("rename"),
          QStringLiteral("options"),  QStringLiteral("find"),    QStringLiteral("units")};
}

void BuildGallery(TForm* AForm, TIDETheme* ATheme) {
  TGalleryParts& p = Parts(AForm);
  AForm->SetCaption(QStringLiteral("Quorvel IDE kit gallery"));
  AForm->SetBounds(60, 60, 900, 640);
  p.Title = Add<TLabel>(AForm, AForm, 20, 16, 400, 24);
  p.Title->SetText(QStringLiteral("Workbench kit"));
  p.Muted = Add<TLabel>(AForm, AForm, 20, 40, 500, 20);
  p.Muted->SetText(QStringLiteral("Ctrl+/ shortcuts · Esc and Enter close the overlays"));
  p.Neutral = Add<TButton>(AForm, AForm, 20, 72, 100, 32);
  p.Neutral->SetText(QStringLiteral("Cancel"));
  p.Primary = Add<TButton>(AForm, AForm, 130, 72, 100, 32);
  p.Primary->SetText(QStringLiteral("Save"));
  // Colours are written with alpha first, so 0xFFFFFFFF is opaque white and the 0xFF in front of
  // the next icon's colour makes that one opaque as well.
  SetButtonIcon(p.Primary, QStringLiteral("floppy-disk"), 0xFFFFFFFF, false);
  p.Tool = Add<TSpeedButton>(AForm, AForm, 270, 72, 36, 32);
  SetButtonIcon(p.Tool, QStringLiteral("play"), 0xFF2E9F6A, true);
  p.Separator = KitCreateToolSeparator(AForm, AForm, TAlignLayout::None);
  p.Separator->SetBounds(316, 72, 1, 32);
  p.Edit = Add<TEdit>(AForm, AForm, 20, 120, 286, 26);
  p.Edit->SetText(QStringLiteral("An edit"));
  p.Memo = Add<TMemo>(AForm, AForm, 20, 156, 286, 90);
  p.Memo->SetText(QStringLiteral("begin\r\n  ShowMessage('Hello');\r\nend;"));
  p.List = Add<TListBox>(AForm, AForm, 20, 256, 140, 120);
  for (const char* s : {"Main (Code)", "Form1 (Form)", "Helper (Class)"}) p.List->Items()->Add(QString::fromLatin1(s));
  p.List->SetItemIndex(1);
  p.Tree = Add<TTreeView>(AForm, AForm, 166, 256, 140, 120);
  TTreeViewItem* root = p.Tree->AddItem(QStringLiteral("Form1"));
  root->AddItem(QStringLiteral("Button1"));
  root->AddItem(QStringLiteral("Edit1"));
  root->SetIsExpanded(true);
  p.IconGrid = Add<TLayout>(AForm, AForm, 340, 120, 540, 260);
  for (int i = 0; i < int(std::size(kIcons)); ++i) {
    // Twelve cells per row at a step of 44, each 40 wide, which leaves a gap of 4. Icon 13 lands
    // in column 1, row 1, at 44, 44. The cells stay empty until PaintGallery sets their icons.
    auto* cell = Add<TLayout>(AForm, p.IconGrid, float((i % 12) * 44), float((i / 12) * 44), 40, 40);
    // The hint shows the icon's name, so a picture in the grid can be traced back to its entry in
    // kIcons.
    cell->SetHint(QString::fromLatin1(kIcons[i]));
    cell->SetShowHint(true);
  }
  p.WaitArea = Add<TLayout>(AForm, AForm, 20, 390, 520, 220);
  auto* waitLabel = Add<TLabel>(AForm, p.WaitArea, 10, 10, 400, 20);
  waitLabel->SetText(QStringLiteral("A busy area (page \"wait\" covers it)"));
  p.KitList = Add<TKitListBox>(AForm, AForm, 560, 390, 150, 100);
  KitStyleListBox(p.KitList);
  for (const char* u : {"Main", "Form1", "Helper"}) p.KitList->AddItem(QString::fromLatin1(u));
  p.KitList->SetItemIndex(1);
  p.KitTree = Add<TKitTreeView>(AForm, AForm, 720, 390, 160, 100);
  KitStyleTreeView(p.KitTree);
  // A null parent makes a top-level node; the returned pointer is then needed to attach the child,
  // expand the node and select it.
  TKitTreeNode* form1 = p.KitTree->AddNode(nullptr, QStringLiteral("Form1"));
  p.KitTree->AddNode(form1, QStringLiteral("Button1"));
  form1->Expand();
  p.KitTree->SetSelectedNode(form1);
  p.KitGrid = Add<TKitGrid>(AForm, AForm, 560, 500, 150, 110);
  KitStylePropertyGrid(p.KitGrid);
  // The grid gets its three rows before the loop below writes into them.
  p.KitGrid->SetRowCount(3);
  p.KitGrid->SetColumnWidths(0, 70);
  const char* props[][2] = {{"Name", "Button1"}, {"Caption", "OK"}, {"Width", "80"}};
  // The array is indexed row first but SetCells takes the column first, so props[1][1], "OK", goes
  // to column 1, row 1. That is also the cell selected afterwards.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) p.KitGrid->SetCells(c, r, QString::fromLatin1(props[r][c]));
  p.KitGrid->SelectCell(1, 1);
  p.KitTabs = Add<TKitTabSet>(AForm, AForm, 720, 500, 160, 32);
  for (const char* t : {"Main", "Form1"}) p.KitTabs->AddTab(QString::fromLatin1(t));
  KitStyleTabSet(p.KitTabs);
  p.KitTabs->SetTabIndex(0);
  p.KitEdit = Add<TKitEdit>(AForm, AForm, 720, 538, 160, 26);
  KitSizeEdit(p.KitEdit);
  p.KitEdit->SetTextPrompt(QStringLiteral("Filter properties…"));
  p.KitNeutral = KitCreateToolButton(AForm, AForm, TAlignLayout::None, 76, QStringLiteral("Cancel"));
  p.KitNeutral->SetBounds(720, 574, 76, 32);
  p.KitPrimary = KitCreateToolButton(AForm, AForm, TAlignLayout::None, 76, QStringLiteral("OK"));
  p.KitPrimary->SetBounds(804, 574, 76, 32);
  // The event is a pair of data pointer and plain function, so the lambda captures nothing and
  // gets the form back through d. Help keys are tried first; after that the first visible overlay
  // in component order takes the key. With no overlay up, the key passes through unchanged.
  static_cast<TMethod&>(AForm->OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      AForm, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        auto* form = static_cast<TForm*>(d);
        if (HandleHelpKeys(form, key, ch, shift)) return;
        for (int i = 0; i < form->ComponentCount(); ++i)
          if (auto* o = dynamic_cast<TIDEModalOverlay*>(form->Components(i)); o && o->Visible()) {
            // Setting key to 0 marks it as used. Escape or Enter that the overlay declines keeps
            // its key code, but the character is cleared in every case, so nothing gets typed into
            // an edit behind the overlay.
            if ((key == VirtualKeys::vkEscape && o->HandleEscape()) || (key == VirtualKeys::vkReturn && o->HandleEnter()))
              key = 0;
            else if (key != VirtualKeys::vkEscape && key != VirtualKeys::vkReturn)
              key = 0;  // other keys are swallowed while an overlay is up
            ch = QChar(0);
            return;
          }
      });
  // Comes last because painting walks the pointers and icon cells created above.
  PaintGallery(AForm, ATheme);
}

// Applies the theme to controls that already exist and creates none of the gallery's parts, so it
// can be repeated; the options dialog does so on each theme change.
void PaintGallery(TForm* AForm, TIDETheme* ATheme) {
  TGalleryParts& p = Parts(AForm);
  PaintForm(ATheme, AForm);
  PaintLabel(ATheme, p.Title, false);
  PaintLabel(ATheme, p.Muted, true);
  PaintButton(ATheme, p.Neutral, false);
  PaintButton(ATheme, p.Primary, true);
  PaintToolButton(ATheme, p.Tool, false);
  if (p.Separator) p.Separator->Fill()->SetColor(ATheme->Border());
  PaintEdit(ATheme, p.Edit);
  PaintMemo(ATheme, p.Memo);
  PaintListBox(ATheme, p.List);
  PaintTreeView(ATheme, p.Tree);
  PaintKitListBox(ATheme, p.KitList);
  PaintKitTreeView(ATheme, p.KitTree);
  PaintKitGrid(ATheme, p.KitGrid);
  PaintKitTabSet(ATheme, p.KitTabs);
  PaintKitEdit(ATheme, p.KitEdit);
  PaintButton(ATheme, p.KitNeutral, false);
  PaintButton(ATheme, p.KitPrimary, true);
  // The child index doubles as the index into kIcons, so the grid must not hold more children than
  // the array has names.
  if (p.IconGrid)
    for (int i = 0; i < p.IconGrid->ControlsCount(); ++i)
      SetControlIcon(p.IconGrid->Controls(i), QString::fromLatin1(kIcons[i]), 24,
                     i == 37 ? ATheme->Danger() : ATheme->Text(), TAlignLayout::Center);
}

// Overlays are looked up and reused between calls, whereas each dialog branch creates a new
// window. An unknown page name is not an error and simply gives null.
TForm* OpenGalleryPage(TForm* AForm, TIDETheme* ATheme, const QString& APage) {
  TGalleryParts& p = Parts(AForm);
  // The argument is a typed null pointer that is never dereferenced; it only tells the lambda
  // which overlay class to find. An existing component of that class is reused, so opening the
  // page twice does not stack two copies on the form.
  auto overlay = [&](auto* probe) {
    using T = std::remove_pointer_t<decltype(probe)>;
    for (int i = 0; i < AForm->ComponentCount(); ++i)
      if (auto* o = dynamic_cast<T*>(AForm->Components(i))) return o;
    auto* o = new T(AForm);
    o->SetParent(AForm);
    return o;
  };
  if (APage == u"wait") {
    p.Wait.Build(AForm, p.WaitArea);
    p.Wait.SetActive(true);
  } else if (APage == u"alert") {
    // section with 0, 0 keeps the part before the bar, so the title is "Script exception". The
    // message carries a literal <b> tag to show that markup is displayed as typed.
    overlay(static_cast<TFrameAlertModal*>(nullptr))
        ->ShowOk(QStringLiteral("Script exception|Betik hatası").section(u'|', 0, 0),
                 QStringLiteral("Division by zero at Main, line 12. <b>Plain text</b>: markup stays as typed."));
  } else if (APage == u"snippet") {
    overlay(static_cast<TFrameSnippetModal*>(nullptr))
        ->ShowSnippet(QStringLiteral("How to open this form"),
                      QStringLiteral("var F: TqvForm;\r\nbegin\r\n  F := Form1.Create(nil);\r\n  F.Show;\r\nend;"));
  } else if (APage == u"help") {
    ShowShortcutsHelp(AForm);
  } else if (APage == u"about") {
    ShowAboutOverlay(AForm);
  } else if (APage == u"newunit" || APage == u"rename") {
    // One dialog class serves both pages; only "rename" adds the PrepareRename call, with "Orders"
    // as the name to change.
    auto* d = new TFrmIDENewUnit(AForm);
    d->ApplyTheme(ATheme);
    if (APage == u"rename") d->PrepareRename(QStringLiteral("Orders"));
    PrepareDialogWindow(d);
    return d;
  } else if (APage == u"options") {
    auto* d = new TFrmIDEOptions(AForm);
    d->BindTheme(ATheme);
    d->SetAutosaveSeconds(60);
    // The gallery form travels as the event's data and the dialog arrives as the sender, so a
    // theme change there repaints the gallery with the dialog's current theme.
    d->OnThemeChanged = TNotifyEvent::Make(AForm, [](void* f, TObject* s) {
      PaintGallery(static_cast<TForm*>(f), static_cast<TFrmIDEOptions*>(s)->Theme());
    });
    PrepareDialogWindow(d);
    return d;
  } else if (APage == u"find") {
    auto* d = new TFrmIDEFindInFiles(AForm);
    d->ApplyTheme(ATheme);
    d->Prepare(QStringLiteral("ShowMessage"));
    PrepareDialogWindow(d);
    return d;
  } else if (APage == u"units") {
    auto* d = new TFrmIDESearchUnits(AForm);
    d->ApplyTheme(ATheme);
    // The dialog receives the address of the static sample project, which remains valid after this
    // function returns.
    d->Prepare(&SampleProject(), 1);
    PrepareDialogWindow(d);
    return d;
  }
  // Reached by the wait and overlay pages after their work is done, and by "controls" and unknown
  // names without any.
  return nullptr;
}
