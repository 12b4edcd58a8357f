// The profile page and the web document page.
#include "ide/cloud/pages/profile.h"
#include "ide/cloud/pages/webdocument.h"
#include "ide/model/appcontext.h"
#include "ide/model/apiconfig.h"
#include "platform/kit/kitbutton.h"
#include "cloudfixture.h"  // readable QStrings
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the profile page and the web document page inside a real form and checks captions,
// colors, sizes and navigation. Each test starts with a fresh application context and its own
// temporary data directory. The pages report navigation through FOnGoTo, which the tests record in
// FWent, so the order of the visited pages can be compared as one list.
class SmallPagesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The directory is set before the reset, so a context made afterwards finds the temporary path
    // and not the user's data.
    qputenv("QUORVEL_DATA_DIR", FData.path().toUtf8());
    ResetAppContextForTesting();
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetClientWidth(1100);
    FForm->SetClientHeight(720);
    FForm->Show();
  }
  void TearDown() override
  {
    // The form goes first because it owns the pages, and those pages use the context that is reset
    // next.
    FForm.reset();
    ResetAppContextForTesting();
    qunsetenv("QUORVEL_DATA_DIR");
  }
  QTemporaryDir FData;
  std::unique_ptr<TForm> FForm;
  std::vector<TAppPage> FWent;
};

TEST_F(SmallPagesTest, ProfileShowsTheMemberAndReturns)
{
  auto* page = new TFrameProfile(FForm.get());
  page->SetParent(FForm.get());
  page->FOnGoTo = [this](TObject*, TAppPage p) { FWent.push_back(p); };
  EXPECT_EQ(page->FReturnPage, apFirm);
  AppContext().SetSession(QStringLiteral("t"), QString(), 0, QStringLiteral("dev@example.com"), QString(), false);
  page->ActivatePage();
  EXPECT_EQ(page->LblName->Text(), "dev@example.com");  // no display name: the e-mail twice
  EXPECT_EQ(page->LblEmail->Text(), "dev@example.com");
  EXPECT_EQ(page->LblInitials->Text(), "D");
  EXPECT_EQ(page->LblTitle->Text(), "Profile");
  EXPECT_EQ(page->RectCard->AbsoluteRect().size(), QSizeF(420, 420));
  EXPECT_EQ(page->BtnChangePassword->FillColor(), 0xFF1F61B0u);
  page->FReturnPage = apProject;
  page->BtnBack->Click();
  page->BtnChangePassword->Click();
  EXPECT_EQ(FWent, (std::vector<TAppPage>{apProject, apChangePassword}));

  struct Case {
    const char *name, *email, *initial;
  };
  // The name wins over the e-mail, and "?" stands in when both are empty: "şule" with "x@y" gives
  // "ş", while an empty name with "zed@x" gives "Z". The cases also pin that "ali" becomes "A" but
  // "ş" keeps its lower case.
  for (const Case& c : {Case{"ali", "", "A"}, Case{"şule", "x@y", "ş"}, Case{"", "", "?"}, Case{"", "zed@x", "Z"}})
    EXPECT_EQ(TFrameProfile::InitialOf(QString::fromUtf8(c.name), QString::fromUtf8(c.email)), QString::fromUtf8(c.initial))
        << c.name;
}

TEST_F(SmallPagesTest, WebDocumentNeedsAnAddressAndBackReturns)
{
  auto* page = new TFrameWebDocument(FForm.get());
  page->SetParent(FForm.get());
  page->FOnGoTo = [this](TObject*, TAppPage p) { FWent.push_back(p); };
  page->ActivatePage();  // nothing pending
  EXPECT_TRUE(page->LblError->Visible());
  EXPECT_EQ(page->LblError->Text(), "Document address is missing.");
  EXPECT_EQ(page->LblTitle->Text(), "Document");
  EXPECT_EQ(page->Browser(), nullptr);  // no browser without a navigation

  // Three blanks trim to an empty address, so this takes the missing-address path and makes no
  // browser.
  page->LoadDocument(QStringLiteral("   "), QString());
  EXPECT_EQ(page->Browser(), nullptr);
  EXPECT_EQ(page->LblTitle->Text(), "Document");  // an empty title keeps the caption

  // Back forgets the pending document and returns where it was opened from.
  page->FReturnPage = apRegister;
  page->LoadDocument(QString(), QStringLiteral("Terms"));
  EXPECT_EQ(page->LblTitle->Text(), "Terms");
  EXPECT_TRUE(page->LblError->Visible());
  EXPECT_EQ(page->Browser(), nullptr);
  page->BtnBackClick();
  EXPECT_EQ(FWent, std::vector<TAppPage>{apRegister});
  EXPECT_FALSE(AppContext().HasPendingWebDocument());
}

}  // namespace
