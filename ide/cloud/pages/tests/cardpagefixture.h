#pragma once
// The fixture the card pages' tests share: a signed-in local cloud, the page on a shown form of
// 1100 x 720 recording where it sends the shell, and the toast history cleared.
#include "cloudfixture.h"

#include "ide/cloud/feedback/toastservice.h"
#include "ide/model/apptypes.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QWidget>

#include <memory>
#include <vector>

namespace qvidecloud::test {

template <class TPage>
class CardPageTest : public CloudClientTest {
protected:
  void SetUp() override
  {
    CloudClientTest::SetUp();
    SignIn();
  }
  // Makes the page on a shown form; the caller wires its own events first through AWire.
  template <class TWire>
  void ShowPage(TWire AWire)
  {
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetClientWidth(1100);
    FForm->SetClientHeight(720);
    FPage = new TPage(FForm.get());
    FPage->SetParent(FForm.get());
    FPage->FOnGoTo = [this](TObject*, TAppPage p) { FWent.push_back(p); };
    AWire(FPage);
    FForm->Show();
    QApplication::setActiveWindow(FForm->Peer()->window());
    AppToastService().ClearHistory();
  }
  void TearDown() override
  {
    AppToastService().Detach();
    FForm.reset();
    CloudClientTest::TearDown();
  }

  std::unique_ptr<TForm> FForm;
  TPage* FPage = nullptr;
  std::vector<TAppPage> FWent;
};

}  // namespace qvidecloud::test
