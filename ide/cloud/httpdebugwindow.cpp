/*
 * Shows one prepared debug view in a modal window: title and address on top, request on the left,
 * response on the right. The constructor only builds the controls; Fill puts in the texts, and
 * ShowView creates, fills, runs and deletes a form for each view. Nothing is masked in Fill, so
 * the texts must come from PrepareHttpDebugView, as they do in ShowDebug.
 */
#include "ide/cloud/httpdebugwindow.h"

#include "ide/cloud/httpdebug.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/stdctrls.h"

namespace {

// The owner frees the control and the parent places it on screen. In this form the owner is the
// form itself throughout, so deleting the form frees the controls at any depth.
template <class T>
T* Add(TFmxObject* AParent, TComponent* AOwner, const char* AName)
{
  auto* c = new T(AOwner);
  c->SetName(QString::fromLatin1(AName));
  c->SetParent(AParent);
  return c;
}

TMemo* AddMemo(TFmxObject* AParent, TComponent* AOwner, const char* AName)
{
  TMemo* m = Add<TMemo>(AParent, AOwner, AName);
  // Takes the space its parent has left, so the heading label above it keeps its fixed height.
  m->SetAlign(TAlignLayout::Client);
  m->SetReadOnly(true);
  m->SetWordWrap(true);
  return m;
}

}  // namespace

TFrmHttpDebug::TFrmHttpDebug(TComponent* AOwner) : TForm(AOwner)
{
  SetCaption(QStringLiteral("API Debug"));
  SetWidth(900);
  SetHeight(640);
  SetFormPosition(poScreenCenter);

  LytRoot = Add<TLayout>(this, this, "LytRoot");
  LytRoot->SetAlign(TAlignLayout::Client);
  LytRoot->Padding()->SetAll(12, 12, 12, 12);

  LytTop = Add<TLayout>(LytRoot, this, "LytTop");
  LytTop->SetAlign(TAlignLayout::Top);
  // Holds the title of 24 and leaves 32 for the meta label, whose text has two lines: method with
  // outcome, then the address.
  LytTop->SetHeight(56);
  LblTitle = Add<TLabel>(LytTop, this, "LblTitle");
  LblTitle->SetAlign(TAlignLayout::Top);
  LblTitle->SetHeight(24);
  // The size and bold style below take effect only once the style no longer sets the font.
  LblTitle->SetStyledSettings(TStyledSettings{});
  LblTitle->TextSettings()->Font()->SetSize(16);
  LblTitle->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  LblTitle->SetText(QStringLiteral("API Debug"));
  LblMeta = Add<TLabel>(LytTop, this, "LblMeta");
  LblMeta->SetAlign(TAlignLayout::Client);
  LblMeta->SetStyledSettings(TStyledSettings{});
  LblMeta->TextSettings()->Font()->SetSize(12);
  LblMeta->SetWordWrap(true);

  LytBottom = Add<TLayout>(LytRoot, this, "LytBottom");
  LytBottom->SetAlign(TAlignLayout::Bottom);
  LytBottom->SetHeight(40);
  LytBottom->Margins()->SetTop(8);
  // The UI pack's button in its own look (the kit's secondary styling is for platform buttons).
  BtnClose = Add<TKitButton>(LytBottom, this, "BtnClose");
  BtnClose->SetAlign(TAlignLayout::Right);
  BtnClose->SetWidth(100);
  BtnClose->SetText(Tr(QStringLiteral("Close|Kapat")));
  // Close ends the ShowModal call in ShowView, which then deletes the form; the handler must not
  // delete it.
  BtnClose->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmHttpDebug*>(d)->Close(); });

  LytReq = Add<TLayout>(LytRoot, this, "LytReq");
  LytReq->SetAlign(TAlignLayout::Left);
  LytReq->SetWidth(420);
  LblReq = Add<TLabel>(LytReq, this, "LblReq");
  LblReq->SetAlign(TAlignLayout::Top);
  LblReq->SetHeight(22);
  LblReq->SetText(Tr(QStringLiteral("Request body|Istek govdesi")));
  MemoRequest = AddMemo(LytReq, this, "MemoRequest");

  // Aligned left like LytReq and added after it, so it stands at the right edge of the request
  // pane, and dragging it changes that pane's width. LytRes fills whatever is left, so it needs no
  // width of its own.
  Split = Add<TSplitter>(LytRoot, this, "Split");
  Split->SetAlign(TAlignLayout::Left);
  Split->SetWidth(6);

  LytRes = Add<TLayout>(LytRoot, this, "LytRes");
  LytRes->SetAlign(TAlignLayout::Client);
  LblRes = Add<TLabel>(LytRes, this, "LblRes");
  LblRes->SetAlign(TAlignLayout::Top);
  LblRes->SetHeight(22);
  LblRes->SetText(Tr(QStringLiteral("Response|Yanit")));
  MemoResponse = AddMemo(LytRes, this, "MemoResponse");
}

void TFrmHttpDebug::Fill(const THttpDebugView& AView)
{
  LblTitle->SetText(AView.Title);
  LblMeta->SetText(AView.Meta);
  MemoRequest->SetText(AView.Request);
  MemoResponse->SetText(AView.Response);
}

void TFrmHttpDebug::ShowView(const THttpDebugView& AView)
{
  // Forms may be used only on the UI thread. The call waits until the window is closed, so
  // capturing AView by reference is enough, and a request that shows its view stops here until
  // then.
  MainQueue::Synchronize([&AView] {
    auto* form = new TFrmHttpDebug(Application());
    // Application owns the form but would keep it until the program ends, so it is deleted on both
    // paths. An exception from Fill or ShowModal is passed on after that.
    try {
      form->Fill(AView);
      form->ShowModal();
    } catch (...) {
      delete form;
      throw;
    }
    delete form;
  });
}

void TFrmHttpDebug::ShowDebug(const QString& ATitle, const QString& AMethod, const QString& AUrl,
                              const QString& ARequestBody, const QString& AResponseBody, int AHttpStatus, bool AHttpOk)
{
  // No bearer token is at hand here, so masking goes by member and query names only.
  ShowView(PrepareHttpDebugView(ATitle, AMethod, AUrl, ARequestBody, AResponseBody, AHttpStatus, AHttpOk, QString()));
}
