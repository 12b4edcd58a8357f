/*
 * Shows one web document under a header with a Back button, a title and a red error line.
 * Activation takes the pending address, title and return page from the application context and
 * hands them to LoadDocument, which makes the browser when it first has an address to open. A
 * missing address, a failed navigation and a failed load all end in ShowLoadError. Back clears the
 * pending document and the remembered address before it asks the host to change page.
 */
#include "ide/cloud/pages/webdocument.h"

#include "ide/cloud/pages/pageframe.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/shapes.h"

#include <exception>

using namespace pagekit;

namespace {
// Each text holds English before the bar and Turkish after it, and the whole pair goes through Tr.
// The bytes are UTF-8, so they must be read with fromUtf8 to keep letters such as "ı".
const char* const kMissing = "Document address is missing.|Belge adresi eksik.";
const char* const kCannotOpen = "Could not open the document. WebView2 may not be installed.|Belge açılamadı. WebView2 yüklü olmayabilir.";
}  // namespace

TFrameWebDocument::TFrameWebDocument(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Client);
  RectBg = Add<TRectangle>(this, this, "RectBg");
  RectBg->SetAlign(TAlignLayout::Contents);
  RectBg->Fill()->SetKind(TBrushKind::Solid);
  RectBg->Fill()->SetColor(kPageBg);
  RectBg->Stroke()->SetKind(TBrushKind::None);
  RectBg->SetHitTest(false);

  LytRoot = Add<TLayout>(this, this, "LytRoot");
  LytRoot->SetAlign(TAlignLayout::Client);
  LytHeader = Add<TLayout>(LytRoot, this, "LytHeader");
  LytHeader->SetAlign(TAlignLayout::Top);
  LytHeader->SetHeight(44);
  LytHeader->Margins()->SetAll(24, 16, 24, 8);
  BtnBack = Add<TKitButton>(LytHeader, this, "BtnBack");
  BtnBack->SetAlign(TAlignLayout::Left);
  BtnBack->SetWidth(88);
  BtnBack->SetHeight(36);
  LblTitle = Add<TLabel>(LytHeader, this, "LblTitle");
  LblTitle->SetAlign(TAlignLayout::Client);
  LblTitle->Margins()->SetLeft(12);
  LblTitle->SetStyledSettings(TStyledSettings{});
  LblTitle->TextSettings()->Font()->SetSize(18);
  LblTitle->TextSettings()->SetFontColor(kTitle);
  LblTitle->TextSettings()->SetHorzAlign(TTextAlign::Center);

  LblError = Add<TLabel>(LytRoot, this, "LblError");
  LblError->SetAlign(TAlignLayout::Top);
  LblError->SetHeight(22);
  LblError->Position()->SetY(100);
  LblError->Margins()->SetAll(24, 0, 24, 8);
  LblError->SetStyledSettings(TStyledSettings{});
  LblError->TextSettings()->SetFontColor(kError);
  LblError->TextSettings()->SetHorzAlign(TTextAlign::Center);
  // Hidden from the start; ShowLoadError reveals it and the next LoadDocument hides it again.
  LblError->SetVisible(false);

  BtnBack->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameWebDocument*>(d)->BtnBackClick(); });
}

void TFrameWebDocument::ApplyStrings()
{
  BtnBack->SetText(Tr(QStringLiteral("Back|Geri")));
  StylePageButton(BtnBack, false);
  // The default caption fills an empty title only, so calling this again does not overwrite a
  // title set by LoadDocument.
  if (LblTitle->Text().isEmpty())
    LblTitle->SetText(Tr(QStringLiteral("Document|Belge")));
}

void TFrameWebDocument::ActivatePage()
{
  ApplyStrings();
  if (AppContext().HasPendingWebDocument()) {
    // The return page is replaced only when a document is pending; otherwise the value set by the
    // owner of the page stays in force.
    FReturnPage = AppContext().PendingWebReturnPage();
    LoadDocument(AppContext().PendingWebUrl(), AppContext().PendingWebTitle());
  } else {
    ShowLoadError(Tr(QString::fromUtf8(kMissing)));
  }
}

void TFrameWebDocument::EnsureBrowser()
{
  // One browser serves all documents of this page, so its error handler is attached just once.
  if (WebBrowser)
    return;
  WebBrowser = new TWebBrowser(this);
  WebBrowser->SetName(QStringLiteral("WebBrowser"));
  WebBrowser->SetParent(LytRoot);
  WebBrowser->SetAlign(TAlignLayout::Client);
  WebBrowser->Margins()->SetAll(16, 4, 16, 16);
  // A load that fails counts as a failed navigation.
  static_cast<TMethod&>(WebBrowser->OnDidFailLoadWithError) = TEventOf<TObject*>::Make(this, [](void* d, TObject*) {
    static_cast<TFrameWebDocument*>(d)->ShowLoadError(Tr(QString::fromUtf8(kCannotOpen)));
  });
}

void TFrameWebDocument::LoadDocument(const QString& AUrl, const QString& ATitle)
{
  // The title is applied before the address is checked, so a document without an address still
  // shows its own title above the error.
  if (!ATitle.isEmpty())
    LblTitle->SetText(ATitle);
  LblError->SetVisible(false);
  const QString url = AUrl.trimmed();
  if (url.isEmpty()) {
    ShowLoadError(Tr(QString::fromUtf8(kMissing)));
    return;
  }
  // Activating the page again with the same address keeps the document that is already there.
  // Letter case is ignored in the comparison.
  if (url.compare(FLoadedUrl, Qt::CaseInsensitive) == 0)
    return;
  FLoadedUrl = url;
  try {
    EnsureBrowser();
    WebBrowser->Navigate(url);
  } catch (const std::exception& e) {
    LogWarn(QStringLiteral("WebDocument navigate: ") + QString::fromUtf8(e.what()));
    ShowLoadError(Tr(QString::fromUtf8(kCannotOpen)));
  }
}

void TFrameWebDocument::ShowLoadError(const QString& AText)
{
  LblError->SetText(AText);
  LblError->SetVisible(true);
  LogWarn(QStringLiteral("WebDocument load: ") + AText);
}

void TFrameWebDocument::BtnBackClick()
{
  // The pending document is cleared before GoTo, so the page that opens next no longer finds it in
  // the context. Forgetting the address lets the same document be navigated to again later.
  AppContext().ClearPendingWebDocument();
  FLoadedUrl.clear();
  GoTo(FReturnPage);
}

void TFrameWebDocument::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
