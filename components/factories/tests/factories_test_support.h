#pragma once
// A WyxPascal scripter with the form API and the form's creation methods, a form the script
// reaches as "F", and the objects the creation hook saw.

#include "components/factories/form_factory_methods.h"
#include "engine/scripter/tests/scripter_test_support.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

class TFactoryFixture : public ::testing::Test {
protected:
  void SetUp() override {
    TQvCoreFormApi::RegisterCoreFormApi(S);
    RegisterFormFactoryMethods(S);
    Form = std::make_unique<TForm>(nullptr);
    S.AddObject(QStringLiteral("F"), Form.get(), wsHostClassOf(TForm::StaticClass()));
    GComponentCreatedHook.Install(this, [this](TObject* o) { Created.push_back(o); });
  }
  void TearDown() override {
    GComponentCreatedHook.Clear(this);
    Form.reset();
  }

  // Runs `body` (statements assigning Result); returns the result's object, null when none.
  TObject* RunObject(const QString& body, const QString& vars = QString()) {
    Error.clear();
    try {
      const Variant r = S.Run(vars + QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
      void* obj = nullptr;
      if (TryVarToObject(r, obj) && obj && wsClassInfoOf(TwsLiveObjects::ClassOf(obj))) return static_cast<TObject*>(obj);
    } catch (const Exception& e) {
      Error = e.Message();
    }
    return nullptr;
  }
  Variant RunValue(const QString& body, const QString& vars = QString()) {
    Error.clear();
    try {
      return S.Run(vars + QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
    } catch (const Exception& e) {
      Error = e.Message();
    }
    return Variant();
  }
  // Objects the hook saw that the form does not own (the test frees them).
  void FreeUnowned(TObject* obj) { delete obj; }

  scriptertest::Pascal S;
  std::unique_ptr<TForm> Form;
  std::vector<TObject*> Created;
  QString Error;
};
