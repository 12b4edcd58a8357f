/*
 * Asks the user for one line of text, through the platform's input box or a small modal form built
 * here. ScriptInputQuery picks the way, builds the form, shows it and reads the edit back after
 * OK. The buttons reach the form through a controller that they hold as a raw pointer, so the
 * controller has to live as long as the form can raise clicks.
 */
#include "scriptapi/legacy/script_input_query.h"

#include "platform/ui/dialogservice.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QGuiApplication>

namespace {

constexpr float kDialogWidth = 300, kDialogHeight = 150;
// 28 + 244 leaves 28 of the 300 units free on the right, so the edit is centred.
constexpr float kEditLeft = 28, kEditTop = 24, kEditWidth = 244, kEditHeight = 24;
constexpr float kButtonTop = 70, kButtonWidth = 75, kButtonHeight = 25, kButtonGap = 8;
// Cancel starts at 71 + 75 + 8 = 154 and ends at 229, which leaves 71 on the right, as much as OK
// has on the left.
constexpr float kOkLeft = 71, kCancelLeft = kOkLeft + kButtonWidth + kButtonGap;
const char16_t kEditName[] = u"qvInputEdit";

bool AnswererInstalled() {
  // SetAnswerer returns the previous answerer, so it is swapped out to be seen and put back at
  // once.
  TDialogAnswerer* installed = DialogService::SetAnswerer(nullptr);
  DialogService::SetAnswerer(installed);
  return installed != nullptr;
}

}  // namespace

void TQvCenteredInputDialogController::OKClick() {
  // Setting a modal result is what ends ShowModal, and ScriptInputQuery compares that result with
  // mrOk.
  if (Form) Form->SetModalResult(mrOk);
}

void TQvCenteredInputDialogController::CancelClick() {
  if (Form) Form->SetModalResult(mrCancel);
}

std::unique_ptr<TForm> QvCreateCenteredInputDialog(const QString& caption, const QString& value,
                                                   std::unique_ptr<TQvCenteredInputDialogController>& controller) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(caption);
  form->SetBorderIcons(TBorderIcons{biSystemMenu});
  form->SetClientWidth(kDialogWidth);
  form->SetClientHeight(kDialogHeight);
  form->SetFormPosition(poScreenCenter);
  // Made before the buttons, whose click events store its address.
  controller = std::make_unique<TQvCenteredInputDialogController>(form.get());

  auto* edit = new TEdit(form.get());
  edit->SetName(QString::fromUtf16(kEditName));
  edit->SetParent(form.get());
  edit->SetBounds(kEditLeft, kEditTop, kEditWidth, kEditHeight);
  edit->SetText(value);

  // Each button gets the form as owner and parent; a captureless lambda casts the stored pointer
  // back to the controller.
  auto button = [&](const QString& text, float left, void (*click)(void*, TObject*)) {
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    b->SetText(text);
    b->SetBounds(left, kButtonTop, kButtonWidth, kButtonHeight);
    b->OnClick = TNotifyEvent::Make(controller.get(), click);
    return b;
  };
  button(QStringLiteral("OK"), kOkLeft, [](void* c, TObject*) {
    static_cast<TQvCenteredInputDialogController*>(c)->OKClick();
  })->SetDefault(true);
  button(QStringLiteral("Cancel"), kCancelLeft, [](void* c, TObject*) {
    static_cast<TQvCenteredInputDialogController*>(c)->CancelClick();
  })->SetCancel(true);
  // The edit takes the focus once the window is up.
  form->OnShow = TNotifyEvent::Make(edit, [](void* e, TObject*) { static_cast<TEdit*>(e)->SetFocus(); });
  return form;
}

TEdit* QvCenteredInputDialogEdit(TForm* dialog) {
  // Found by its component name, so the name set at creation and this lookup must stay the same.
  return dialog ? dynamic_cast<TEdit*>(dialog->FindComponent(QString::fromUtf16(kEditName))) : nullptr;
}

bool ScriptInputQuery(const QString& caption, const QString& prompt, QString& value) {
  // An answerer answers both kinds; without a display the input box reports that clearly.
  if (!prompt.isEmpty() || AnswererInstalled() || QGuiApplication::platformName() == QLatin1String("offscreen"))
    return DialogService::InputQuery(caption, prompt, value);
  // Declared before the form, so it is destroyed after it and the buttons never outlive their
  // target.
  std::unique_ptr<TQvCenteredInputDialogController> controller;
  std::unique_ptr<TForm> form = QvCreateCenteredInputDialog(caption, value, controller);
  TEdit* edit = QvCenteredInputDialogEdit(form.get());
  // Closing the window in another way than OK also ends here, with `value` untouched.
  if (form->ShowModal() != mrOk) return false;
  value = edit->Text();
  return true;
}
