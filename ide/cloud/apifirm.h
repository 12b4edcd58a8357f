/*
 * Declares the firm and project clients, their result types and the record parsers, which are free
 * functions and so can be used without a client. A call starts at a request method and ends in a
 * public Done method that raises one of the two events. The two update and delete operations on a
 * project share MessageDone, while the other operations have a completion each.
 */
#pragma once
// The "Firm" and "Project" sub-clients: the member's firms, a firm's projects, creating,
// renaming and deleting projects, and a project's recorded run-time errors. Every operation is
// gated; events run on the UI thread with Sender = the sub-client.
#include "ide/cloud/apisubclient.h"
#include "ide/model/apptypes.h"

#include <QList>

// Has the same shape as the project version below but is a separate type, so a handler written for
// one can't be passed as the other.
struct TQuorvelFirmMessageResult {
  // Reads "ok" when the service succeeded without sending a message.
  QString Message;
};
struct TQuorvelProjectMessageResult {
  QString Message;
};
// Both members are kept as the text received. The time isn't parsed, so sorting by it would
// compare strings.
struct TQuorvelProjectLastError {
  QString ProjectError;
  QString ProjectDateTime;
};

using TQuorvelFirmListSuccessEvent = std::function<void(TObject* Sender, const QList<TAppFirm>& AFirms)>;
using TQuorvelFirmMessageSuccessEvent = std::function<void(TObject* Sender, const TQuorvelFirmMessageResult& AResult)>;
using TQuorvelProjectListSuccessEvent = std::function<void(TObject* Sender, const QList<TAppProject>& AProjects)>;
using TQuorvelProjectSuccessEvent = std::function<void(TObject* Sender, const TAppProject& AProject)>;
using TQuorvelProjectMessageSuccessEvent =
    std::function<void(TObject* Sender, const TQuorvelProjectMessageResult& AResult)>;
using TQuorvelProjectLastErrorSuccessEvent =
    std::function<void(TObject* Sender, const QList<TQuorvelProjectLastError>& AItems)>;

// Readers of the service's firm and project records (members named in several ways).
TAppFirm ParseFirm(const JsonObject* AObject);
// Accepts null and then returns an empty list.
QList<TAppFirm> ParseFirmArray(const JsonArray* AArray);
// AData is used when it isn't null. Otherwise the "data" object inside AReply is searched, so pass
// both.
QList<TAppFirm> ParseFirmList(const JsonValue* AReply, const JsonArray* AData);
// AFirmGuid is used only when the record carries no firm id of its own.
TAppProject ParseProject(const JsonObject* AObject, const QString& AFirmGuid);
QList<TAppProject> ParseProjectArray(const JsonArray* AArray, const QString& AFirmGuid);
// 8-4-4-4-12 hexadecimal digits, optionally in braces.
bool IsGuidText(const QString& AText);

// Holds no fields of its own and takes its constructors from the base class.
class TQuorvelApiFirm : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  void List(TQuorvelFirmListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  // The success event carries only a message and not the changed firm, so a caller that shows the
  // name must update it or call List again.
  void UpdateFirm(const QString& AFirmGuid, const QString& AFirmName, TQuorvelFirmMessageSuccessEvent ASuccess,
                  TQuorvelApiErrorEvent AError);

  void ListDone(const TQuorvelFirmListSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError, bool AOk,
                int AStatus, const QString& AText, const JsonValue* AJson);
  void UpdateFirmDone(const TQuorvelFirmMessageSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError, bool AOk,
                      int AStatus, const QString& AText, const JsonValue* AJson);
};

class TQuorvelApiProject : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  // Blanks around the id are trimmed before sending.
  void ListByFirm(const QString& AFirmGuid, TQuorvelProjectListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  // The project passed to the success event can have an empty GUID if the reply didn't contain
  // one.
  void AddNewProject(const QString& AFirmGuid, const QString& AProjectName, TQuorvelProjectSuccessEvent ASuccess,
                     TQuorvelApiErrorEvent AError);
  // The last two arguments come after the events and have no defaults, so each call must state the
  // join group and the visibility.
  void UpdateProject(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AProjectName,
                     TQuorvelProjectMessageSuccessEvent ASuccess, TQuorvelApiErrorEvent AError,
                     const QString& AProjectJoinGroup, int AProjectVisibility);
  // Both ids must be GUIDs, else the error comes at once and nothing is sent.
  void DeleteProject(const QString& AFirmGuid, const QString& AProjectGuid, TQuorvelProjectMessageSuccessEvent ASuccess,
                     TQuorvelApiErrorEvent AError);
  // Having no recorded errors is a success with an empty list.
  void GetProjectLastError(const QString& AFirmGuid, const QString& AProjectGuid,
                           TQuorvelProjectLastErrorSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);

  void ListByFirmDone(const QString& AFirmGuid, const TQuorvelProjectListSuccessEvent& ASuccess,
                      const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                      const JsonValue* AJson);
  // Needs the firm and name from the request, because they fill those fields when the reply leaves
  // them out.
  void AddNewProjectDone(const QString& AFirmGuid, const QString& AProjectName,
                         const TQuorvelProjectSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError, bool AOk,
                         int AStatus, const QString& AText, const JsonValue* AJson);
  // AFallback is the text handed to the error in place of the reply text.
  void MessageDone(const QString& AEndpoint, const QString& AFallback, const TQuorvelProjectMessageSuccessEvent& ASuccess,
                   const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                   const JsonValue* AJson);
  void LastErrorDone(const TQuorvelProjectLastErrorSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError,
                     bool AOk, int AStatus, const QString& AText, const JsonValue* AJson);
};
