/*
 * Keeps the process-wide context in a lazily built single instance and changes its fields in
 * groups, so that dependent state goes together. Clearing the session also clears the pending
 * e-mail and the firm, and choosing or clearing a firm clears the project. Only the language
 * leaves memory here, through SetSettingsLanguage. Nothing locks, so callers must stay on one
 * thread.
 */
#include "ide/model/appcontext.h"

#include "ide/model/apiconfig.h"
#include "platform/rtl/strutils.h"

#include <memory>

namespace {
std::unique_ptr<TAppContext>& Instance()
{
    static std::unique_ptr<TAppContext> instance;
    return instance;
}
} // namespace

// The reference is good until ResetAppContextForTesting destroys the object; the next call then
// builds a new one.
TAppContext& AppContext()
{
    std::unique_ptr<TAppContext>& p = Instance();
    if (!p)
        p = std::make_unique<TAppContext>();
    return *p;
}

void ResetAppContextForTesting() { Instance().reset(); }

TAppContext::TAppContext() { ClearSession(); }

void TAppContext::SetLanguage(const QString& AValue)
{
    // "TR" becomes "tr" and "de" becomes "en". An unchanged result returns before the settings are
    // touched.
    const QString lang = SameText(AValue, QStringLiteral("tr")) ? QStringLiteral("tr") : QStringLiteral("en");
    if (SameText(lang, FLanguage))
        return;
    FLanguage = lang;
    SetSettingsLanguage(lang);
}

void TAppContext::SetSession(const QString& AAccessToken, const QString& ARefreshToken, qint64 AUserID,
                             const QString& AEmail, const QString& ADisplayName, bool ARemember)
{
    FAccessToken = AAccessToken;
    FRefreshToken = ARefreshToken;
    FUserID = AUserID;
    FUserEmail = AEmail;
    // An empty display name falls back to the e-mail, so the user can still be named.
    FUserDisplayName = ADisplayName.isEmpty() ? AEmail : ADisplayName;
    FRememberSession = ARemember;
}

void TAppContext::SetMemberIdentity(const QString& AMemberGuid, const QString& ADisplayName)
{
    FMemberGuid = Trim(AMemberGuid);
    const QString name = Trim(ADisplayName);
    // A blank name keeps the one SetSession stored, while the GUID above is overwritten even by a
    // blank.
    if (!name.isEmpty())
        FUserDisplayName = name;
}

void TAppContext::ClearSession()
{
    FAccessToken.clear();
    FRefreshToken.clear();
    FUserEmail.clear();
    FUserDisplayName.clear();
    FMemberGuid.clear();
    FUserID = 0;
    FRememberSession = false;
    // The language and a pending web document survive the end of a session.
    ClearPendingAuthEmail();
    ClearFirm();
}

void TAppContext::SetPendingAuthEmail(const QString& AEmail) { FPendingAuthEmail = Trim(AEmail); }
void TAppContext::ClearPendingAuthEmail() { FPendingAuthEmail.clear(); }

void TAppContext::SetPendingWebDocument(const QString& AUrl, const QString& ATitle, TAppPage AReturnPage)
{
    FPendingWebUrl = Trim(AUrl);
    FPendingWebTitle = Trim(ATitle);
    FPendingWebReturnPage = AReturnPage;
    // The flag follows the trimmed address: a blank one means no document, whatever the title.
    FHasPendingWebDocument = !FPendingWebUrl.isEmpty();
}

void TAppContext::ClearPendingWebDocument()
{
    FPendingWebUrl.clear();
    FPendingWebTitle.clear();
    FPendingWebReturnPage = apLogin;
    FHasPendingWebDocument = false;
}

void TAppContext::SelectFirm(const TAppFirm& AFirm)
{
    FSelectedFirm = AFirm;
    FHasFirm = true;
    // Even selecting the same firm again drops the project.
    ClearProject();
}

void TAppContext::SelectProject(const TAppProject& AProject)
{
    FSelectedProject = AProject;
    FHasProject = true;
}

void TAppContext::ClearFirm()
{
    FSelectedFirm = TAppFirm();
    FHasFirm = false;
    ClearProject();
}

void TAppContext::ClearProject()
{
    FSelectedProject = TAppProject();
    FHasProject = false;
}
