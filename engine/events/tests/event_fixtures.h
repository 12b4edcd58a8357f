// Host objects with events, and a scripter host that gives scripts their event properties.
#pragma once

#include "engine/events/event_broker.h"
#include "engine/scripter/scripter.h"
#include "platform/component/component.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// An event type that no adapter serves.
struct TEvMouseEvent : TEventOf<TObject*, int> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TEvMouseEvent")); }
};

class TEvButton : public TComponent {
  QV_OBJECT(TEvButton)
  explicit TEvButton(TComponent* owner = nullptr, const QString& name = QString()) : TComponent(owner) {
    if (!name.isEmpty()) SetName(name);
  }
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDblClick;
  TNotifyEvent FOnHidden;  // public, not published
  TEvMouseEvent FOnMouse;
  void Click() { FOnClick.Invoke(this); }
  void DblClick() { FOnDblClick.Invoke(this); }
};

// A reflected object that is no component.
class TEvPlain : public TObject {
  QV_OBJECT(TEvPlain)
  TNotifyEvent FOnClick;
  void Click() { FOnClick.Invoke(this); }
};

// Native handlers that write their tag into a log.
class NativeHandlers {
public:
  explicit NativeHandlers(QStringList& log) : FLog(log) {}
  TNotifyEvent Make(const QString& tag);

private:
  struct Tagged {
    QStringList* Log;
    QString Tag;
  };
  QStringList& FLog;
  std::vector<std::unique_ptr<Tagged>> FTagged;
};

// A WyxPascal scripter on a headless machine. Scripts call Log(text) to write into `log`;
// components added with Add are global objects whose published events scripts read and
// assign.
class EventHost {
public:
  explicit EventHost(const QString& source = QString());
  TwsScripter s;
  QStringList log;
  NativeHandlers natives{log};
  TwsScripterEventBroker& broker() { return *s.EventBroker(); }
  TwsScript* unit() { return s.CurrentScript(); }
  void Add(TComponent* component);
  // The unit's source, compiled; its main block run.
  Variant Run(const QString& source);
  Variant Call(const QString& routine);
  // The stored name of `routine` of the current unit.
  QString Qualified(const QString& routine) { return TwsCustomScripter::QualifiedRoutineName(unit(), routine); }
};

// Registers the adapter of TNotifyEvent once.
void RegisterNotifyAdapter();
