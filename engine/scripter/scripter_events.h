// The scripter's events: method references, a (code, data) pair that counts as assigned only
// when both parts are set, as every event of the engine.
#pragma once

#include <QString>

class TwsCustomScripter;
class TwsVirtualMachine;
struct TElementContext;

template <class... Args>
struct TwsEvent {
  using Fn = void (*)(void* data, Args... args);
  Fn Code = nullptr;
  void* Data = nullptr;
  bool Assigned() const { return Code != nullptr && Data != nullptr; }
  void operator()(Args... args) const { Code(Data, args...); }
};

// (Sender, var msg, row, col, var ShowException)
using TScriptErrorEvent = TwsEvent<TwsCustomScripter*, QString&, qint32, qint32, bool&>;
// (machine, label of the routine about to run; empty for the main block)
using TBeforeExecuteEvent = TwsEvent<TwsVirtualMachine*, const QString&>;
// (Sender, var context)
using TUnknownElementEvent = TwsEvent<TwsCustomScripter*, TElementContext&>;
// (Sender)
using TScripterNotifyEvent = TwsEvent<TwsCustomScripter*>;

// How binding a component event treats a handler that is already there, and what unbinding
// leaves behind.
enum TEventSetMode { esReplaceEvent = 0, esAddEventOnTop = 1, esAddEventOnBottom = 2 };
enum TEventUnsetMode { euReplaceNil = 0, euOriginalEvent = 1, euClearEvent = 2, euPreviousEvent = 3 };
