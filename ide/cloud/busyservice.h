#pragma once
// The busy count behind the IDE's wait overlay: requests in flight that asked to show it.
// BeginWait and EndWait may be called from any thread (off the UI thread they are queued to it);
// the count never drops below 0. The overlay itself joins the shell.
class TAppBusyService {
public:
  void BeginWait();
  void EndWait();
  int WaitCount() const { return FCount; }

private:
  void Change(int ADelta);
  int FCount = 0;
};

TAppBusyService& AppBusyService();
