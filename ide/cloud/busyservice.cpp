#include "ide/cloud/busyservice.h"

#include "platform/os/mainqueue.h"

void TAppBusyService::Change(int ADelta)
{
  if (!MainQueue::IsMainThread()) {
    MainQueue::Queue([this, ADelta] { Change(ADelta); });
    return;
  }
  FCount += ADelta;
  if (FCount < 0)
    FCount = 0;
}

void TAppBusyService::BeginWait() { Change(1); }

void TAppBusyService::EndWait() { Change(-1); }

TAppBusyService& AppBusyService()
{
  static TAppBusyService instance;
  return instance;
}
