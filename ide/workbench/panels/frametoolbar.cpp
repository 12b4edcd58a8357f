/*
 * Lays out the command buttons and keeps their captions, icons, colours and enabled state in step
 * with language, theme and script session. Build creates the controls once; ApplyStrings,
 * ApplyTheme and ApplySession each call it first and then refresh their own side. The action group
 * sits in a centred layout that does not size itself, so UpdateActionWidth adds up its members
 * after captions or theme change. The theme is held as a plain pointer, and SetIcons and
 * ApplySession reach it through LiveTheme.
 */
#include "ide/workbench/panels/frametoolbar.h"

#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

namespace {

// Icon colour before a theme is set, and on the primary buttons.
constexpr TAlphaColor kIconTextNoTheme = 0xFF141A24;
constexpr TAlphaColor kIconWhite = 0xFFFFFFFF;

TKitButton* ToolButton(TFrameToolbar* AOwner, TFmxObject* AParent, TAlignLayout AAlign, float AWidth,
                       const char* AName, const char* ACaption)
{
  TKitButton* b = KitCreateToolButton(AOwner, AParent, AAlign, AWidth, QString::fromUtf8(ACaption));
  b->SetName(QString::fromLatin1(AName));
  return b;
}

// With a null AHint the present hint stays as it is. Compile and Run rely on this, because their
// hints depend on the session and come from ApplySession.
void SetTextHint(TKitButton* ABtn, const char* AText, const char* AHint)
{
  ABtn->SetText(Tr(QString::fromUtf8(AText)));
  if (AHint) {
    ABtn->SetHint(Tr(QString::fromUtf8(AHint)));
    ABtn->SetShowHint(true);
  }
}

// The language code is compared without regard to case, so "TR" counts as well.
bool TurkishInUse() { return AppContext().Language().compare(QStringLiteral("tr"), Qt::CaseInsensitive) == 0; }

float OuterWidth(const TControl* AControl)
{
  return AControl->Width() + AControl->Margins()->Left() + AControl->Margins()->Right();
}

} // namespace

TFrameToolbar::TFrameToolbar(TComponent* AOwner) : TFrame(AOwner)
{
  SetName(QStringLiteral("FrameToolbar"));
  SetBounds(0, 0, 1100, 52);
  Build();
}

// FBtnCompile doubles as the mark that the controls exist, so repeated calls return at once and
// create no second set.
void TFrameToolbar::Build()
{
  if (FBtnCompile)
    return;
  LytRoot = new TLayout(this);
  LytRoot->SetName(QStringLiteral("LytRoot"));
  LytRoot->SetParent(this);
  LytRoot->SetAlign(TAlignLayout::Client);

  LytCenter = new TLayout(this);
  LytCenter->SetName(QStringLiteral("LytCenter"));
  LytCenter->SetParent(LytRoot);
  LytCenter->SetAlign(TAlignLayout::Contents);
  // LytCenter covers the whole bar, including the right-hand group. Without hit testing it lets
  // clicks through to the buttons there, while its own buttons still receive theirs.
  LytCenter->SetHitTest(false);
  LytActions = new TLayout(this);
  LytActions->SetName(QStringLiteral("LytActions"));
  LytActions->SetParent(LytCenter);
  // Centres the group at whatever width it has, which is why that width must match the buttons;
  // see UpdateActionWidth.
  LytActions->SetAlign(TAlignLayout::HorzCenter);
  LytActions->SetHitTest(false);

  // The action group, left to right.
  FBtnCompile = ToolButton(this, LytActions, TAlignLayout::Left, 80, "BtnCompile", "Compile");
  FBtnRun = ToolButton(this, LytActions, TAlignLayout::Left, 80, "BtnRun", "Run");
  FBtnDebug = ToolButton(this, LytActions, TAlignLayout::Left, 88, "BtnDebug", "Debug");
  SepDebug = KitCreateToolSeparator(this, LytActions, TAlignLayout::Left);
  SepDebug->SetName(QStringLiteral("SepDebug"));
  FBtnContinue = ToolButton(this, LytActions, TAlignLayout::Left, 88, "BtnContinue", "Continue");
  FBtnStop = ToolButton(this, LytActions, TAlignLayout::Left, 72, "BtnStop", "Stop");
  FBtnStepOver = ToolButton(this, LytActions, TAlignLayout::Left, 96, "BtnStepOver", "Step Over");
  FBtnStepInto = ToolButton(this, LytActions, TAlignLayout::Left, 96, "BtnStepInto", "Step Into");
  // The right-hand group: right-aligned controls stack from the right edge inwards in the
  // order they are made, so they are made right to left to read Save, Save All, View, Language.
  FBtnLanguage = ToolButton(this, LytRoot, TAlignLayout::Right, 52, "BtnLanguage", "TR");
  FBtnView = ToolButton(this, LytRoot, TAlignLayout::Right, 88, "BtnView", "View");
  FBtnSaveAll = ToolButton(this, LytRoot, TAlignLayout::Right, 96, "BtnSaveAll", "Save All");
  FBtnSave = ToolButton(this, LytRoot, TAlignLayout::Right, 68, "BtnSave", "Save");

  // There is no session yet, so the four commands that act on a running script start disabled.
  FBtnContinue->SetEnabled(false);
  FBtnStop->SetEnabled(false);
  FBtnStepOver->SetEnabled(false);
  FBtnStepInto->SetEnabled(false);
  UpdateActionWidth();
}

// The theme may be destroyed while FTheme still points to it, so it is checked before use and a
// dead one is treated as no theme.
TIDETheme* TFrameToolbar::LiveTheme() const { return TIDETheme::IsAlive(FTheme) ? FTheme : nullptr; }

// Adds up every member of the action group, margins included. The widths asked for in Build come
// to 600 for the seven buttons; the separator and the margins are added to that. A button added to
// the group must be listed here too, or the group will be too narrow.
float TFrameToolbar::ActionGroupWidth() const
{
  float w = 0;
  for (const TControl* c : std::initializer_list<const TControl*>{FBtnCompile, FBtnRun, FBtnDebug, SepDebug,
                                                                  FBtnContinue, FBtnStop, FBtnStepOver,
                                                                  FBtnStepInto})
    w += OuterWidth(c);
  return w;
}

void TFrameToolbar::UpdateActionWidth()
{
  LytActions->SetWidth(ActionGroupWidth());
  // The new width moves the group's left edge, so the parent has to place it again to keep it
  // centred.
  LytCenter->Realign();
}

// Run and Stop have white icons to suit their primary look; the others follow the theme's text
// colour, or a fixed dark one without a live theme. The language button has no icon, its text
// being enough.
void TFrameToolbar::SetIcons()
{
  TIDETheme* theme = LiveTheme();
  const TAlphaColor text = theme ? TAlphaColor(theme->Text()) : kIconTextNoTheme;
  SetKitButtonIcon(FBtnCompile, QStringLiteral("gear"), text, false);
  SetKitButtonIcon(FBtnRun, QStringLiteral("play"), kIconWhite, false);
  SetKitButtonIcon(FBtnDebug, QStringLiteral("bug"), text, false);
  SetKitButtonIcon(FBtnContinue, QStringLiteral("forward"), text, false);
  SetKitButtonIcon(FBtnStop, QStringLiteral("stop"), kIconWhite, false);
  SetKitButtonIcon(FBtnStepOver, QStringLiteral("share"), text, false);
  SetKitButtonIcon(FBtnStepInto, QStringLiteral("arrow-down"), text, false);
  SetKitButtonIcon(FBtnSave, QStringLiteral("floppy-disk"), text, false);
  SetKitButtonIcon(FBtnSaveAll, QStringLiteral("clone"), text, false);
  SetKitButtonIcon(FBtnView, QStringLiteral("table-columns"), text, false);
}

void TFrameToolbar::ApplyStrings()
{
  Build();
  SetTextHint(FBtnCompile, "Compile|Derle", nullptr);
  SetTextHint(FBtnRun, "Run|Çalıştır", nullptr);
  SetTextHint(FBtnDebug, "Debug|Hata Ayıkla", "Open the debug pane and run.|Hata ayıklama panelini aç ve çalıştır.");
  SetTextHint(FBtnContinue, "Continue|Devam",
              "Continue a paused script (F9). Enabled after a breakpoint.|Duraklatılmış betiği devam ettir (F9). "
              "Kesme noktasından sonra açılır.");
  SetTextHint(FBtnStop, "Stop|Durdur", "Stop the running script.|Çalışan betiği durdur.");
  SetTextHint(FBtnStepOver, "Step Over|Adım Atla", "Step over the current line (F8).|Geçerli satırı atla (F8).");
  SetTextHint(FBtnStepInto, "Step Into|İçine Gir",
              "Step into the current line (F7).|Geçerli satırın içine gir (F7).");
  SetTextHint(FBtnSave, "Save|Kaydet", nullptr);
  SetTextHint(FBtnSaveAll, "Save All|Tümünü Kaydet", nullptr);
  SetTextHint(FBtnView, "View|Görünüm", "Show or hide panels.|Panelleri göster veya gizle.");
  // The language button names the language it switches to.
  FBtnLanguage->SetText(TurkishInUse() ? QStringLiteral("EN") : QStringLiteral("TR"));
  FBtnLanguage->SetHint(Tr(QStringLiteral("Switch language|Dili değiştir")));
  FBtnLanguage->SetShowHint(true);
  SetIcons();
  // Measured last, when captions and icons are in place, so the sum uses the buttons' final
  // widths.
  UpdateActionWidth();
}

void TFrameToolbar::ApplyTheme(TIDETheme* ATheme)
{
  Build();
  FTheme = ATheme;
  // A null theme is remembered, but the colours already painted stay.
  if (!ATheme)
    return;
  // The last argument picks the primary look, used here for Run and Stop.
  for (TKitButton* b : {FBtnCompile, FBtnRun, FBtnDebug, FBtnContinue, FBtnStop, FBtnStepOver, FBtnStepInto,
                        FBtnSave, FBtnSaveAll, FBtnView, FBtnLanguage})
    PaintButton(ATheme, b, b == FBtnRun || b == FBtnStop);
  SetIcons();
  UpdateActionWidth();
  SepDebug->Fill()->SetColor(ATheme->Border());
}

// Run and Debug are not switched off here, since during a run they restart the script, as their
// hints say. A run that is debugged and paused enables Stop, Continue and both steps and disables
// Compile; without the pause only Continue drops out.
void TFrameToolbar::ApplySession(bool ARunning, bool APaused, bool ADebugging)
{
  Build();
  FRunning = ARunning;
  FBtnCompile->SetEnabled(!ARunning);
  FBtnStop->SetEnabled(ARunning);
  FBtnContinue->SetEnabled(ARunning && APaused);
  // Stepping depends on debugging and not on the pause, unlike Continue.
  FBtnStepOver->SetEnabled(ARunning && ADebugging);
  FBtnStepInto->SetEnabled(ARunning && ADebugging);
  // These three hints describe what a click does now, so they change with the running state.
  if (ARunning) {
    FBtnRun->SetHint(Tr(QStringLiteral("Stop the current run and start again.|Çalışanı durdurup yeniden başlat.")));
    FBtnDebug->SetHint(
        Tr(QStringLiteral("Restart with the debug pane open.|Hata ayıklama paneli açık yeniden başlat.")));
    FBtnCompile->SetHint(Tr(QStringLiteral(
        "Compile is unavailable while the script is running.|Betik çalışırken derleme kullanılamaz.")));
  } else {
    FBtnRun->SetHint(Tr(QStringLiteral("Run the script.|Betiği çalıştır.")));
    FBtnDebug->SetHint(
        Tr(QStringLiteral("Open the debug pane and run.|Hata ayıklama panelini aç ve çalıştır.")));
    FBtnCompile->SetHint(Tr(QStringLiteral("Compile without running.|Çalıştırmadan derle.")));
  }
  for (TKitButton* b : {FBtnRun, FBtnDebug, FBtnCompile})
    b->SetShowHint(true);
  TIDETheme* theme = LiveTheme();
  // States and hints are already set by now; without a live theme just the repainting is left out.
  if (!theme)
    return;
  PaintButton(theme, FBtnCompile, false);
  PaintButton(theme, FBtnRun, true);
  PaintButton(theme, FBtnDebug, false);
  PaintButton(theme, FBtnContinue, false);
  // Stop stands out as a primary button here only while there is something to stop.
  PaintButton(theme, FBtnStop, ARunning);
  PaintButton(theme, FBtnStepOver, false);
  PaintButton(theme, FBtnStepInto, false);
  SetIcons();
}
