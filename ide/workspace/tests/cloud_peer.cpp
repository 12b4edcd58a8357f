#include "cloud_peer.h"

#include "cloud/testing/localcloud.h"
#include "ide/cloud/apiauth.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "platform/os/mainqueue.h"

#include <memory>

namespace cloudpeer {

namespace {

qvcloud::TLocalCloud& Cloud()
{
    static std::unique_ptr<qvcloud::TLocalCloud> cloud = [] {
        auto c = std::make_unique<qvcloud::TLocalCloud>();
        c->Start(QStringLiteral(QV_TEST_DATA_DIR "/seed.json"));
        return c;
    }();
    return *cloud;
}

} // namespace

bool PumpUntil(const std::function<bool()>& ADone, int ATimeoutMs)
{
    return MainQueue::PumpUntil(ADone, ATimeoutMs, 10);
}

bool Prepare(QString& AError)
{
    qvcloud::TLocalCloud& cloud = Cloud();
    if (!cloud.IsRunning()) {
        AError = cloud.Error() + cloud.Output();
        return false;
    }
    if (!cloud.Reset()) {
        AError = QStringLiteral("reset failed");
        return false;
    }
    ShutdownQuorvelApiClient();
    QuorvelApiClient().SetBaseUrl(cloud.BaseUrl());
    bool finished = false;
    QuorvelApiClient().Auth().Login(
        QStringLiteral("dev@example.com"), QStringLiteral("Secret123"), [&](TObject*, const TQuorvelLoginResult&) { finished = true; },
        [&](TObject*, const TQuorvelApiError& e) {
            AError = e.Message;
            finished = true;
        },
        false);
    if (!PumpUntil([&] { return finished; }))
        AError = QStringLiteral("sign-in timed out");
    cloud.ClearRequests();
    cloud.ClearFaults();
    return AError.isEmpty();
}

QList<TSeenRequest> SeenAll()
{
    QList<TSeenRequest> out;
    const auto log = Cloud().Requests();
    const JsonArray* items = log ? log->GetArray(QStringLiteral("requests")) : nullptr;
    for (qsizetype i = 0; items && i < items->Count(); ++i) {
        const JsonObject* r = items->At(i)->AsObject();
        if (!r)
            continue;
        TSeenRequest s;
        s.Method = r->GetString(QStringLiteral("method"));
        s.Path = r->GetString(QStringLiteral("path"));
        s.Query = r->GetString(QStringLiteral("query"));
        s.Body = r->GetString(QStringLiteral("body"));
        s.Bytes = r->Contains(QStringLiteral("bodyBase64"))
                      ? QByteArray::fromBase64(r->GetString(QStringLiteral("bodyBase64")).toLatin1())
                      : s.Body.toUtf8();
        s.Status = int(r->GetInteger(QStringLiteral("status")));
        if (const JsonObject* h = r->GetObject(QStringLiteral("headers")))
            for (qsizetype k = 0; k < h->Count(); ++k)
                s.Headers.insert(h->NameAt(k).toLower(), h->ValueAt(k)->AsString());
        out.push_back(s);
    }
    return out;
}

QList<TSeenRequest> Seen()
{
    QList<TSeenRequest> out;
    for (TSeenRequest s : SeenAll())
        if (s.Path.startsWith(QLatin1String("/services/"))) {
            s.Path = s.Path.mid(10);
            out.push_back(s);
        }
    return out;
}

void ClearLog() { Cloud().ClearRequests(); }

bool Reply(const QString& AMethod, const QString& APath, int AStatus, const QByteArray& ABody, int ATimes)
{
    JsonObject action;
    action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
    action.AddInteger(QStringLiteral("status"), AStatus);
    action.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
    action.AddString(QStringLiteral("body"), QString::fromUtf8(ABody));
    const QString path = APath.startsWith(u'/') ? APath : QStringLiteral("/services/") + APath;
    return Cloud().AddFault({AMethod, path, QString()}, action, ATimes);
}

void Shutdown()
{
    ShutdownQuorvelApiClient();
    THttpClient::WaitForAsyncIdle(5000);
    MainQueue::CheckSynchronize();
}

} // namespace cloudpeer
