// The Pro web browser without a web engine: creating, streaming and the calls that need no
// page start none, and LoadFile reports a missing file with its full path. (Pages and the
// engine's events are covered by the UI pack's own browser tests, which run the engine.)
#include "components/pro/pro_webbrowser.h"

#include "components/pro/pro_htmlfile.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TQVProWebBrowser* AddBrowser(TForm& form) {
  auto* b = new TQVProWebBrowser(&form);
  b->SetName("Browser1");
  b->SetAnimationsEnabled(false);
  b->SetParent(&form);
  b->SetBounds(10, 10, 240, 180);
  return b;
}

}  // namespace

TEST(ProWebBrowser, CreatingFreeingAndStreamingStartNoEngine) {
  TForm form;
  form.SetName("Form1");
  auto* b = AddBrowser(form);
  TWebBrowser* inner = b->Browser();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Owner(), b);
  EXPECT_EQ(inner->Parent(), b);
  EXPECT_EQ(inner->Align(), TAlignLayout::Client);
  EXPECT_FLOAT_EQ(inner->Margins()->Left(), 1);
  EXPECT_FLOAT_EQ(inner->Margins()->Bottom(), 1);
  // What needs no page answers without one.
  EXPECT_EQ(b->URL(), QString());
  EXPECT_FALSE(b->CanGoBack());
  EXPECT_FALSE(b->CanGoForward());
  b->GoBack();
  b->GoForward();
  b->Reload();
  b->ClearCache();
  EXPECT_FALSE(inner->HasEngine());
  EXPECT_TRUE(inner->EnableCaching());

  const QString text = TFormText().Write(&form);
  EXPECT_TRUE(text.contains("TQVProWebBrowser")) << text.toStdString();
  EXPECT_FALSE(text.contains("TWebBrowser")) << text.toStdString();
  EXPECT_FALSE(text.contains("CanGoBack")) << text.toStdString();
  TForm copy;
  TFormText reader;
  reader.Read(text, &copy);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join('\n').toStdString();
  auto* b2 = dynamic_cast<TQVProWebBrowser*>(copy.FindComponent("Browser1"));
  ASSERT_NE(b2, nullptr);
  EXPECT_FALSE(b2->Browser()->HasEngine());
  EXPECT_EQ(TFormText().Write(&copy), text);
}

TEST(ProWebBrowser, ReflectionPublishesThePropertiesInOrderAndTheMethods) {
  const TClassInfo* cls = TQVProWebBrowser::StaticClass();
  QStringList own;
  for (const TPropertyInfo* p : cls->DeclaredProperties())
    if (p->Visibility == TMemberVisibility::mvPublished) own << p->Name;
  EXPECT_EQ(own, QStringList({"URL", "CanGoBack", "CanGoForward", "OnDidStartLoad", "OnDidFinishLoad",
                              "OnDidFailLoadWithError", "OnBeforeNavigate", "OnNavigateComplete"}));
  EXPECT_FALSE(cls->FindProperty("CanGoBack")->Write);
  const QList<QPair<QString, int>> methods = {{"Navigate", 1}, {"GoBack", 0}, {"GoForward", 0},
                                              {"Reload", 0}, {"LoadFile", 1}, {"ClearCache", 0},
                                              {"EvaluateJavaScript", 1}, {"LoadHTML", 1}};
  for (const auto& [name, argc] : methods)
    EXPECT_NE(cls->FindOverload(name, argc), nullptr) << name.toStdString();
}

TEST(ProWebBrowser, LoadFileOfAMissingFileRaisesWithTheExpandedPath) {
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  TForm form;
  auto* b = AddBrowser(form);
  try {
    b->LoadFile("missing.html");
    ADD_FAILURE() << "no exception";
  } catch (const EFileNotFoundException& e) {
    EXPECT_EQ(e.Message(), "The specified file was not found: " + QDir(dir.path()).absoluteFilePath("missing.html"));
  }
  QDir::setCurrent(old);
  EXPECT_FALSE(b->Browser()->HasEngine());
}
