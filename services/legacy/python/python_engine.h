#pragma once
// Running Python code from scripts: one interpreter child per call, no state kept between
// calls. The interpreter is PythonExecutable, else $PYTHON, else python3 or python found on
// PATH (relative PATH entries skipped, so never the current or the program's folder); both
// given paths must be absolute paths of executables. The code goes to a 0600 file in a fresh
// 0700 folder, removed in every case; the child gets no shell, /dev/null as input and UTF-8
// output (PYTHONUTF8=1, PYTHONIOENCODING=utf-8). Standard output and error come back merged,
// as written, at most 16 MiB (a child writing more is killed there and the run fails). TimeoutMs (0: none) ends a run by killing its process group.
// Python runs with the user's full rights: it is not sandboxed.
//
// Failures come back as the result text; nothing is raised to the script.

#include "platform/component/component.h"

#include <QStringList>

inline constexpr int kQvPythonDefaultTimeoutMs = 60000;
inline constexpr qsizetype kQvPythonMaxOutput = 16 * 1024 * 1024;

class TPythonEngine : public TComponent {
  QV_OBJECT(TPythonEngine)
  explicit TPythonEngine(TComponent* AOwner = nullptr);

  // Finds the interpreter, stores its path in PythonExecutable (empty when none) and returns
  // Loaded.
  bool LoadDll();
  void UnloadDll() { FLoaded = false; }
  void ExecString(const QString& code);
  // Nothing (nil): LastOutput becomes "".
  void ExecStrings(const QStringList* lines);
  // The script's form: a string list object (nil: LastOutput becomes ""); another object
  // raises EInvalidCast.
  void ExecStrings(TObject* strings);
  QString ExecuteScript(const QString& code);

  TObject* IO = nullptr;
  QString LastOutput() const { return FLastOutput; }
  bool Loaded() const { return FLoaded; }
  QString PythonExecutable;
  bool UseLastKnownVersion = true;
  int TimeoutMs = kQvPythonDefaultTimeoutMs;

  // The interpreter the rules above choose; empty when there is none.
  static QString LocateInterpreter(const QString& configured);

private:
  QString Run(const QString& code);
  QString FLastOutput;
  bool FLoaded = false;
};

class TqvPythonEngine : public TComponent {
  QV_OBJECT(TqvPythonEngine)
  explicit TqvPythonEngine(TComponent* AOwner = nullptr);
  ~TqvPythonEngine() override;

  TPythonEngine* GetPyEngine() const { return FPyEngine; }
  // Frees the engine held and takes the new one (the same one changes nothing); an engine the
  // script frees leaves nil behind.
  void SetPyEngine(TPythonEngine* engine);
  TObject* PyInputOutput = nullptr;

  // "Python engine is not assigned." without an engine.
  QString ExecScript(const QString& pyScript);

  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  TPythonEngine* FPyEngine = nullptr;
};
