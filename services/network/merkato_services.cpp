/*
 * Runs the SOAP operation either blocking or in the background and keeps its latest result. Both
 * ways take address and namespace from Target, wrap the parameters in brackets and let SoapResult
 * extract the result or throw. A background call ends in Completed or Failed, which update the
 * pending count and the log before calling the script routine.
 */
#include "services/network/merkato_services.h"

#include "platform/net/httpclient.h"
#include "platform/rtl/exceptions.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "services/network/service_settings.h"
#include "services/network/soap_binding.h"
#include "services/network/transport.h"

#include <QDateTime>

namespace {

QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

}  // namespace

TqvMerkatoServices::~TqvMerkatoServices() = default;  // the guard drops what is still in flight

// Loads the settings on each call, so a changed endpoint applies to the next operation. Throws
// when either setting is blank.
TqvMerkatoServices::TTarget TqvMerkatoServices::Target() const {
  const TQvServiceSettings s = TQvServiceSettings::Load();
  if (s.SoapEndpoint.trimmed().isEmpty())
    throw Exception(QStringLiteral("DoOperation: the SOAP endpoint (soapEndpoint) is not configured."));
  if (s.SoapNamespace.trimmed().isEmpty())
    throw Exception(QStringLiteral("DoOperation: the SOAP namespace (soapNamespace) is not configured."));
  return {QvServiceAddress(s.SoapEndpoint, AllowPlainHttp, QStringLiteral("TqvMerkatoServices")), s.SoapNamespace.trimmed()};
}

QString TqvMerkatoServices::DoOperation(const QString& AParams) {
  const TTarget t = Target();
  // The brackets make the parameters a list: {"a":1} is sent as [{"a":1}], and empty parameters as
  // [].
  const THttpRequest request = SoapRequest(t.Endpoint, t.Namespace, u'[' + AParams + u']');
  const QString result = SoapResult(THttpClient().Execute(request));
  // Reached only when SoapResult did not throw, so a failed call keeps the previous result.
  FReturnServiceStr = result;
  return result;
}

void TqvMerkatoServices::DoOperationThread(const QString& AParams, const QString& AOnCompletedProc,
                                           const QString& AOnErrorProc) {
  // Remembered now and compared at the end: if the hook has moved from generation 4 to 5
  // meanwhile, the outcome is still stored and logged but the routine is not called.
  const quint64 hook = GCallRoutineHook.Generation();
  // Counted before the settings are checked, because Failed also takes one off when the request
  // could not be built.
  ++FPending;
  THttpRequest request;
  try {
    const TTarget t = Target();
    request = SoapRequest(t.Endpoint, t.Namespace, u'[' + AParams + u']');
  } catch (const Exception& e) {
    // Reported like any failure, after the script's call has returned.
    const QString message = e.Message();
    MainQueue::ForceQueue(FGuard.Guard([this, message, AOnErrorProc, hook] { Failed(message, AOnErrorProc, hook); }), this);
    return;
  }
  THttpClient().ExecuteAsync(
      request,
      [this, AOnCompletedProc, AOnErrorProc, hook](const THttpResponse& answer) {
        QString result;
        try {
          result = SoapResult(answer);
        } catch (const Exception& e) {
          Failed(e.Message(), AOnErrorProc, hook);
          return;
        }
        // Kept outside the try, so an exception from the script's completion routine does not also
        // run Failed and lower FPending twice.
        Completed(result, AOnCompletedProc, hook);
      },
      FGuard.Token());
}

void TqvMerkatoServices::Completed(const QString& result, const QString& routine, quint64 hookGeneration) {
  --FPending;
  // Result and log are updated before the routine runs, so the script can read them there.
  FReturnServiceStr = result;
  FReturnStringList.Add(Now() + u':' + result);
  if (!routine.isEmpty() && GCallRoutineHook.Assigned() && GCallRoutineHook.Generation() == hookGeneration)
    GCallRoutineHook.Invoke(routine);
}

void TqvMerkatoServices::Failed(const QString& message, const QString& routine, quint64 hookGeneration) {
  --FPending;
  const QString now = Now();
  // Two log lines share one timestamp: the first carries the last stored result, the second the
  // reason for this failure. FReturnServiceStr itself stays unchanged.
  FReturnStringList.Add(QStringLiteral("ERROR Response:") + now + u':' + FReturnServiceStr);
  FReturnStringList.Add(now + u':' + message);
  if (!routine.isEmpty() && GCallRoutineHook.Assigned() && GCallRoutineHook.Generation() == hookGeneration)
    GCallRoutineHook.Invoke(routine);
}

QV_CLASS(TqvMerkatoServices, TComponent)
  .Factory(ComponentFactory<TqvMerkatoServices>())
  .Constructor("Create", []() { return new TqvMerkatoServices(nullptr); })
  .Property("ReturnServiceStr", &TqvMerkatoServices::ReturnServiceStr).Published()
  .Property("MerkatoToken", &TqvMerkatoServices::MerkatoToken, &TqvMerkatoServices::MerkatoToken).Published()
  .Property("AllowPlainHttp", &TqvMerkatoServices::AllowPlainHttp, &TqvMerkatoServices::AllowPlainHttp).Published().Default(false)
  .Method("DoOperation", &TqvMerkatoServices::DoOperation).Params({"AParams"})
  .Method("DoOperationThread", &TqvMerkatoServices::DoOperationThread).Params({"AParams", "AOnCompletedProc", "AOnErrorProc"})
QV_END_CLASS
