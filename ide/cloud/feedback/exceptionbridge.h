#pragma once
// Small services of the IDE shell: the exception bridge (exceptions escaping an event handler are
// logged and shown as an error toast, and the program carries on), the legal page addresses of the
// sign-up page, and the walk over the buttons of a control tree by tag.

#include <QString>

#include <functional>

class Exception;
class TFmxObject;
class TObject;
class TCustomButton;

class TAppExceptionBridge {
public:
  void Handle(TObject* ASender, const Exception* AE);

private:
  bool FHandling = false;
};

// Sets the application's exception event to the bridge ("Exception handler installed" in the log).
void InstallExceptionBridge();
void UninstallExceptionBridge();
TAppExceptionBridge* ExceptionBridge();

// The shipped pages beside the program (bin/legal/privacy.html, terms.html) as file addresses, or the
// https address in QUORVEL_PRIVACY_URL / QUORVEL_TERMS_URL when set.
QString PrivacyPolicyUrl();
QString TermsOfServiceUrl();

// Calls AProc for ARoot and every descendant (depth first, children in order) that is a standard
// button whose Tag equals ATag.
void ForEachButtonWithTag(TFmxObject* ARoot, qint64 ATag, const std::function<void(TCustomButton*)>& AProc);
void ForEachCardButtonWithTag(TFmxObject* AGrid, qint64 ATag, const std::function<void(TCustomButton*)>& AProc);
