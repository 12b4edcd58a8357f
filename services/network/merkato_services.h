// TqvMerkatoServices: the food-ordering service's DoOperation for scripts.
//
// `DoOperation` blocks and raises on faults. `DoOperationThread` returns at once: the exchange
// runs on a worker thread; the result, the log line of `ReturnStringList` and the script
// routine named for completion or error run on the UI thread afterwards, and only while the
// routine hook that was installed at the start is still the one in place (a run that has
// ended calls nothing). Endpoint and namespace are the `soapEndpoint` and `soapNamespace`
// settings.
#pragma once

#include "platform/component/component.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/stringlist.h"

class TqvMerkatoServices : public TComponent {
  QV_OBJECT(TqvMerkatoServices)
public:
  explicit TqvMerkatoServices(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TqvMerkatoServices() override;

  QString DoOperation(const QString& AParams);
  void DoOperationThread(const QString& AParams, const QString& AOnCompletedProc, const QString& AOnErrorProc);

  const QString& ReturnServiceStr() const { return FReturnServiceStr; }
  TStringList* ReturnStringList() { return &FReturnStringList; }
  QString MerkatoToken;
  bool AllowPlainHttp = false;
  // Background operations not finished yet.
  int Pending() const { return FPending; }

private:
  struct TTarget {
    QString Endpoint;
    QString Namespace;
  };
  TTarget Target() const;
  void Completed(const QString& result, const QString& routine, quint64 hookGeneration);
  void Failed(const QString& message, const QString& routine, quint64 hookGeneration);

  QString FReturnServiceStr;
  TStringList FReturnStringList;
  int FPending = 0;
  TWeakGuard FGuard;
};
