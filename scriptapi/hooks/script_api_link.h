#pragma once
// The script API operations the runtime calls. The script API library sits above the
// runtime, so it fills this table at start-up (QvInstallScriptApiLink) and the runtime calls
// through it; an empty entry raises EInvalidOperation "<name> is not linked into this program".

#include <QString>
#include <functional>

class TComponent;
class TwsCustomScripter;

struct TQvScriptApiLink {
  std::function<void(TwsCustomScripter& scripter)> RegisterTo;
  std::function<void(TwsCustomScripter& scripter, const QString& formClassName)> RegisterFormShowMethods;
  std::function<void(TwsCustomScripter& scripter, const QString& fileName)> SaveScriptApiJson;
  std::function<void(const QString& firmGuid, const QString& projectGuid, const QString& projectName)> SetProjectIdentity;
  std::function<void(const QString& userGuid, const QString& displayName, int profile)> SetUserIdentity;
  std::function<void()> ResetProjectState;
  std::function<void(TComponent* form)> PushFormNavHistory;
  // `action`: the form's close action (ordinal of TCloseAction).
  std::function<void(TComponent* form, int& action)> ScriptFormCloseProc;
  std::function<bool()> ReloadActiveFormData;
  std::function<bool(const QString& caption, const QString& prompt, QString& value)> ScriptInputQuery;
  // True while a script form of the open project is on screen.
  std::function<bool()> HasOpenScriptForm;

  static TQvScriptApiLink& Instance();
  // Raises the not-linked error for an empty entry.
  [[noreturn]] static void NotLinked(const char* name);
};

// Calls an entry of the table, raising the not-linked error when it is empty.
#define QV_SCRIPT_API(entry, ...)                                                            \
  (TQvScriptApiLink::Instance().entry ? TQvScriptApiLink::Instance().entry(__VA_ARGS__)      \
                                      : (TQvScriptApiLink::NotLinked(#entry), decltype(TQvScriptApiLink::Instance().entry(__VA_ARGS__))()))
