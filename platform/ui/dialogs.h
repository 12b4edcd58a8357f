// The file dialog components: Execute asks through DialogService (so tests and headless hosts
// answer) with the filter syntax "Images|*.png;*.jpg|All files|*.*" and the chosen index.
#pragma once

#include "platform/ui/fmxobject.h"

// Two of these reach a dialog request: ofFileMustExist when opening and ofOverwritePrompt when
// saving. The rest are just kept in Options.
enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
                   ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt };
// The names stand in the order of the enum, so a new option needs its name at the same place.
QV_ENUM(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp", "ofNoValidate",
        "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt")
using TOpenOptions = TSet<TOpenOption>;
QV_SET(TOpenOptions, TOpenOption)

class TOpenDialog : public TFmxObject {
  QV_OBJECT(TOpenDialog)
  explicit TOpenDialog(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
  QString FileName() const { return FFileName; }
  void SetFileName(const QString& v) { FFileName = v; }
  QString Filter() const { return FFilter; }
  void SetFilter(const QString& v) { FFilter = v; }
  qint32 FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(qint32 v) { FFilterIndex = v; }
  QString InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& v) { FInitialDir = v; }
  QString DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const QString& v) { FDefaultExt = v; }
  QString Title() const { return FTitle; }
  void SetTitle(const QString& v) { FTitle = v; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions v) { FOptions = v; }
  // True when a file was chosen (FileName holds it).
  virtual bool Execute();

protected:
  // FFileName is both the name a dialog starts with and, once Execute gave true, the chosen one.
  QString FFileName, FFilter, FInitialDir, FDefaultExt, FTitle;
  // Counts from 1: with "Images|*.png|All files|*.*" the value 2 starts on All files.
  qint32 FFilterIndex = 1;
  // Holds neither check, so a fresh dialog accepts a missing file on open and an existing one on
  // save without asking.
  TOpenOptions FOptions{ofHideReadOnly};
};

// Inherits the properties and their defaults; only the request and service call in Execute differ.
class TSaveDialog : public TOpenDialog {
  QV_OBJECT(TSaveDialog)
  explicit TSaveDialog(TComponent* AOwner = nullptr) : TOpenDialog(AOwner) {}
  bool Execute() override;
};
