#pragma once
// Short self-closing notices in a stack at the bottom-right corner of the active window. A toast
// has one of four kinds (its colours), fades in, closes after its duration or on a click on its
// close mark, and fades out; at most four are shown, a new one pushes the oldest out. Each Show
// moves the layer to the active visible form (dropping the toasts of the previous one). UI thread
// only; animations and timers run on the UI clock.

#include "platform/ui/graphics/alphacolor.h"

#include <QList>
#include <QString>

#include <memory>

class TFmxObject;
class TLayout;
class TToastItem;
class TToastHostWatch;
struct TQuorvelApiError;

enum TAppToastKind { atkInfo, atkSuccess, atkWarning, atkError };

struct TAppToastColors {
  TAlphaColor Fill, Stroke, Text;
};
// The kind's colours; a value outside the enumeration gives the info colours.
TAppToastColors AppToastColors(int AKind);

class TAppToastService {
public:
  static constexpr int kDefaultDurationMs = 3200;
  static constexpr int kMaxVisible = 4;
  static constexpr float kStackWidth = 380;
  static constexpr float kMinStackWidth = 200;
  static constexpr float kEdge = 24;

  TAppToastService();
  ~TAppToastService();
  TAppToastService(const TAppToastService&) = delete;
  TAppToastService& operator=(const TAppToastService&) = delete;

  void Attach(TFmxObject* AParent);
  void Detach();
  // ADurationMs < 0: the default; 0: until closed or pushed out.
  void Show(const QString& AMessage, TAppToastKind AKind, int ADurationMs = -1);
  void Info(const QString& AMessage, int ADurationMs = -1) { Show(AMessage, atkInfo, ADurationMs); }
  void Success(const QString& AMessage, int ADurationMs = -1) { Show(AMessage, atkSuccess, ADurationMs); }
  void Warning(const QString& AMessage, int ADurationMs = -1) { Show(AMessage, atkWarning, ADurationMs); }
  void Error(const QString& AMessage, int ADurationMs = -1) { Show(AMessage, atkError, ADurationMs); }
  void ApiError(const TQuorvelApiError& AError, int ADurationMs = -1);

  // Every non-blank toast asked for since the last ClearHistory (the last kMaxHistory), shown or
  // not: what the panels told the user, for the log and tests.
  struct TRecord {
    TAppToastKind Kind;
    QString Text;
  };
  static constexpr int kMaxHistory = 100;
  const QList<TRecord>& History() const { return FHistory; }
  void ClearHistory() { FHistory.clear(); }

  // For the shell and tests.
  TLayout* Host() const { return FHost; }
  TLayout* Stack() const { return FStack; }
  const QList<TToastItem*>& Items() const { return FItems; }

private:
  friend class TToastItem;
  friend class TToastHostWatch;
  void AttachTo(TFmxObject* AParent);
  void FollowActiveForm();
  void Relayout();
  void RemoveItem(TToastItem* AItem);

  TLayout* FHost = nullptr;
  TLayout* FStack = nullptr;
  QList<TToastItem*> FItems;
  QList<TRecord> FHistory;
  std::unique_ptr<TToastHostWatch> FWatch;
};

TAppToastService& AppToastService();

// One toast: the coloured card, the message and the close mark.
class TToastItem;
QString ToastMessage(const TToastItem* AItem);
TAppToastKind ToastKind(const TToastItem* AItem);
// Closes it as a click on its close mark does.
void CloseToast(TToastItem* AItem);
