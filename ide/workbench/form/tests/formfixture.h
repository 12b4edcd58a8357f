// The IDE form under test: offscreen, with temporary QUORVEL_* folders and TZ=UTC. An unbound
// form, or one bound to an IDE engine opened from the small "Demo" project (MAIN and Form1).
#pragma once

#include "ide/model/runhost/quorvelide.h"
#include "ide/workbench/form/frmide.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TControl;
class TFmxObject;

// MAIN's code, line by line as stored.
QString DemoMainCode();
// Form1's code and form text (the new-unit template).
QString DemoForm1Code();
QString DemoForm1FormText();
// The project as the cloud sends it: MAIN (open, active) and Form1 (open).
QString DemoProjectJson();

// The first control named AName under ARoot (ARoot itself included), depth first; null when none.
TControl* FindControl(TFmxObject* ARoot, const QString& AName);
template <typename T>
T* FindAs(TFmxObject* ARoot, const QString& AName)
{
  return dynamic_cast<T*>(FindControl(ARoot, AName));
}
// True when AControl and every parent up to the form are visible.
bool ShownInForm(const TControl* AControl);
// Runs the main queue and posted Qt events once.
void PumpEvents();

class FormFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the form (unbound); idempotent.
  TFrmIDE* Form();
  // Creates the engine from DemoProjectJson (or AJson) and binds the form to it.
  void BindDemo(const QString& AJson = QString());
  void DetachForm();
  TQuorvelIDE* Engine() const { return FEngine.get(); }
  QString DataDir() const { return FDir.path() + QStringLiteral("/data"); }

  QTemporaryDir FDir;
  std::unique_ptr<TFrmIDE> FForm;
  std::unique_ptr<TQuorvelIDE> FEngine;

private:
  QByteArray FOldTz;
};
