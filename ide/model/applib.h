#pragma once
// Small shared routines of the IDE's application layer: the bilingual text helper, request
// tickets, the password rule, and filtering, sorting and formatting of the firm and project
// lists.

#include "ide/model/apptypes.h"
#include "platform/rtl/datetime.h"

#include <QList>

enum TProjectCardSort {
    pcsDefault,
    pcsName,
    pcsCreatedDesc,
    pcsCreatedAsc,
    pcsUpdatedDesc,
    pcsUpdatedAsc,
    pcsDiskDesc,
    pcsTrafficDesc,
    pcsCodeDesc
};
enum TProjectCardKind { pckAll, pckCloud, pckStandard, pckJavaScript };

// The part before the first separator, or after it when AppContext().Language is "tr"; the
// whole text when the separator is empty or absent.
QString Tr(const QString& AText, const QString& ASeparator = QStringLiteral("|"));
QString PasswordRuleText();
QString UnitsCountText(const TAppProject& AProject);
QString MembersCountText(const TAppProject& AProject);
QString ShortDateText(const QString& AIsoText);
QString CreatedText(const TAppProject& AProject);
QString UpdatedText(const TAppProject& AProject);
QString FormatByteSize(qint64 ABytes);
QString AvatarInitials(const QString& AName);

void NextTicket(int& ACounter, int& ATicket);
bool IsCurrentTicket(int ATicket, int ACounter);

bool IsStrongPassword(const QString& APassword);

bool ContainsSearchText(const QString& AHaystack, const QString& ASearch);
QList<TAppProject> FilterProjectsByText(const QList<TAppProject>& AProjects, const QString& ASearch);
QList<TAppProject> FilterProjectsByKind(const QList<TAppProject>& AProjects, TProjectCardKind AKind);
QList<TAppFirm> FilterFirmsByText(const QList<TAppFirm>& AFirms, const QString& ASearch);
bool IsJavaScriptProject(const TAppProject& AProject);
qint64 MaxDiskBytes(const QList<TAppProject>& AProjects);
qint64 MaxTrafficBytes(const QList<TAppProject>& AProjects);
float UsageRatio(qint64 AValue, qint64 AMax);
void SortProjects(QList<TAppProject>& AProjects, TProjectCardSort ASort);
// The trimmed text as ISO 8601, in local time.
bool TryParseIsoDate(const QString& AText, TDateTime& ADate);
