#pragma once
// The one application context of the IDE: UI language, the signed-in user's session (in memory
// only), an account flow's e-mail, a web document waiting to be shown, and the selected firm
// and project. UI thread only.

#include "ide/model/apptypes.h"

class TAppContext {
public:
    TAppContext();

    const QString& Language() const { return FLanguage; }
    // "tr" (any case) or "en"; a change is saved as the settings' UI language.
    void SetLanguage(const QString& AValue);

    const QString& AccessToken() const { return FAccessToken; }
    const QString& RefreshToken() const { return FRefreshToken; }
    qint64 UserID() const { return FUserID; }
    const QString& UserEmail() const { return FUserEmail; }
    const QString& UserDisplayName() const { return FUserDisplayName; }
    const QString& MemberGuid() const { return FMemberGuid; }
    bool RememberSession() const { return FRememberSession; }
    const QString& PendingAuthEmail() const { return FPendingAuthEmail; }
    const QString& PendingWebUrl() const { return FPendingWebUrl; }
    const QString& PendingWebTitle() const { return FPendingWebTitle; }
    TAppPage PendingWebReturnPage() const { return FPendingWebReturnPage; }
    bool HasPendingWebDocument() const { return FHasPendingWebDocument; }
    const TAppFirm& SelectedFirm() const { return FSelectedFirm; }
    const TAppProject& SelectedProject() const { return FSelectedProject; }
    bool HasFirm() const { return FHasFirm; }
    bool HasProject() const { return FHasProject; }
    bool IsAuthenticated() const { return !FAccessToken.isEmpty(); }

    void SetSession(const QString& AAccessToken, const QString& ARefreshToken, qint64 AUserID, const QString& AEmail,
                    const QString& ADisplayName, bool ARemember);
    void SetMemberIdentity(const QString& AMemberGuid, const QString& ADisplayName);
    void ClearSession();
    void SetPendingAuthEmail(const QString& AEmail);
    void ClearPendingAuthEmail();
    void SetPendingWebDocument(const QString& AUrl, const QString& ATitle, TAppPage AReturnPage);
    void ClearPendingWebDocument();
    void SelectFirm(const TAppFirm& AFirm);
    void SelectProject(const TAppProject& AProject);
    void ClearFirm();
    void ClearProject();

private:
    QString FLanguage = QStringLiteral("en");
    QString FAccessToken, FRefreshToken;
    qint64 FUserID = 0;
    QString FUserEmail, FUserDisplayName, FMemberGuid;
    bool FRememberSession = false;
    QString FPendingAuthEmail;
    QString FPendingWebUrl, FPendingWebTitle;
    TAppPage FPendingWebReturnPage = apLogin;
    bool FHasPendingWebDocument = false;
    TAppFirm FSelectedFirm;
    TAppProject FSelectedProject;
    bool FHasFirm = false;
    bool FHasProject = false;
};

// The single instance, created on first call.
TAppContext& AppContext();
// Test helper: replaces the instance by a new one.
void ResetAppContextForTesting();
