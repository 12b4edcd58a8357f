/*
 * Plain values without behaviour. TAppContext keeps its own copy of the selected firm and project,
 * so later changes to a list entry do not reach it.
 */
#pragma once
// Records and the page list that the IDE's shell, pages and workbench pass around.

#include <QString>
#include <QtGlobal>
#include <functional>

class TObject;

enum TAppPage {
    apLogin,
    apRegister,
    apActivation,
    apForgotPassword,
    apResetPassword,
    apChangePassword,
    apWebDocument,
    apFirm,
    apProject,
    apProfile,
    apIDE
};

using TAppPageEvent = std::function<void(TObject* Sender, TAppPage APage)>;

struct TAppFirm {
    QString GUID;
    QString Name;
    QString ActivationCode;
    QString PackageType;
};

struct TAppProject {
    QString GUID;
    QString FirmGUID;
    QString Name;
    QString Title;
    QString ActivationCode;
    QString CategoryGUID;
    QString CategoryNameEn;
    QString CategoryNameTr;
    int Units = 0;
    int Members = 0;
    // Both dates stay ISO text and are parsed when shown or sorted.
    QString RecDate;
    QString RecUpdate;
    // Zero or less counts as unknown in sorting and size texts.
    qint64 DiskBytes = 0;
    qint64 TrafficBytes = 0;
    qint64 TotalCharCount = 0;
    QString ProjectType;
    // Decides between the cloud and standard kinds in FilterProjectsByKind.
    bool IsTable = false;
    QString LastErrorDateTime;
};
