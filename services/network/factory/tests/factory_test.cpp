/*
 * Runs small scripts against a real scripter and form, then checks from C++ what the creation
 * methods made: owner, name, parent, bound events and the effect of member calls. The fixture
 * registers the script API, publishes the form as Form1 and records each object the
 * component-created hook reports, while Run gathers the script's log lines and its error. HTTP
 * requests go to a local stub that echoes them back, so the tests can inspect what was really
 * sent. The last two tests need no script and check the class factories and the proc table
 * directly.
 */
#include "services/network/factory/init_services.h"
#include "services/network/factory/network_factory.h"

#include "components/factories/network_factory.h"

#include "engine/values/reflected_objects.h"
#include "platform/net/httpclient.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "runtime/core/qv_scripter.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/script_registry.h"
#include "services/mqtt/mqtt_channel.h"
#include "services/mqtt/mqtt_client.h"
#include "services/network/ai_engine.h"
#include "services/network/browser/qvwebbrowser.h"
#include "services/network/qvhttp.h"
#include "services/network/rest.h"
#include "services/tests/peers/service_stub_peer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// Lets the test library print a QString as text when a check fails. It stands in the global
// namespace because QString does, and lookup by argument type would not find it in the unnamed
// one.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The log lines in the order the script wrote them, and the error text, which is empty when the
// script ran to its end. Lines logged before an error are kept.
struct TRun {
  QStringList Log;
  QString Error;
};

class NetworkFactory : public ::testing::Test {
protected:
  // The classes are registered before the form is added, so that scripts can reach the form's
  // members through the name Form1. The hook is installed under this fixture's address, which is
  // also the key that removes it.
  NetworkFactory() {
    TQvScriptRegistry::RegisterTo(&FScripter);
    FForm.SetName(QStringLiteral("Form1"));
    FScripter.AddObject(QStringLiteral("Form1"), &FForm, wsHostClassOf(TForm::StaticClass()));
    GComponentCreatedHook.Install(this, [this](TObject* o) { FCreated.push_back(o); });
  }
  // The hook is global and its lambda holds this fixture, so it must be gone before the members
  // are destroyed.
  ~NetworkFactory() override { GComponentCreatedHook.Clear(this); }
  // Wraps the body in begin and end, with any var section in front, then compiles and executes it
  // as the unit Main. Exceptions become the Error text, so a test can also expect a failure.
  TRun Run(const QString& body, const QString& declarations = QString()) {
    TRun run;
    // Only its address matters: it is the key under which the log hook is installed and cleared.
    const int installer = 0;
    GScriptLogHook.Install(&installer, [&run](const QString& m) { run.Log << m; });
    try {
      TwsScript* unit = FScripter.AddScript(declarations + QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
      unit->SetUnitName(QStringLiteral("Main"));
      FScripter.SetCurrentScript(unit);
      FScripter.Compile();
      FScripter.Execute();
    } catch (const Exception& e) {
      run.Error = e.Message();
    } catch (const std::exception& e) {
      run.Error = QString::fromUtf8(e.what());
    }
    // Reached after success and after either kind of caught exception. The lambda refers to the
    // local run, so the hook must not outlive this call.
    GScriptLogHook.Clear(&installer);
    return run;
  }
  // Members are destroyed in reverse order, so the scripter goes first, while the form it refers
  // to still exists.
  TForm FForm{nullptr};
  TQvScripter FScripter;
  // Borrowed pointers in order of creation. Objects owned by the form are freed with it; the
  // others are the test's to delete.
  std::vector<TObject*> FCreated;
};

TEST_F(NetworkFactory, HttpObjectIsOwnedByTheFormAndWorksFromAScript) {
  qvpeers::TServiceStubPeer stub;
  ASSERT_TRUE(stub.Start(QStringLiteral("echo"))) << stub.Error().toStdString();
  // Passed as the first argument in the script to show that this argument does not become the
  // owner: the form does, and this component stays empty.
  TComponent other(nullptr);
  FScripter.AddObject(QStringLiteral("Other"), &other, wsHostClassOf(TComponent::StaticClass()));
  // The second request passes its fields as lines, 'a=1' and 'b=2' parted by a line break, and the
  // stub must see them as the body a=1&b=2.
  const TRun run = Run(QStringLiteral("QuorvelLog(Form1.AddNewHttp(Other, 'H1').GetRequest('%1'));\n"
                                      "QuorvelLog(Form1.AddNewHttp(Other, 'H2').PostRequest('%2', 'a=1'#13#10'b=2'));")
                           .arg(stub.Url(QStringLiteral("/text")), stub.Url(QStringLiteral("/form"))));
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  ASSERT_EQ(run.Log.size(), 2);
  EXPECT_EQ(run.Log[0], QStringLiteral("hello"));
  EXPECT_TRUE(run.Log[1].contains(QStringLiteral("\"body\":\"a=1&b=2\""))) << run.Log[1].toStdString();
  // FindComponent searches the components the form owns, so a hit shows both the name and the
  // owner.
  auto* h = dynamic_cast<TQvHttp*>(FForm.FindComponent(QStringLiteral("H1")));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Owner(), &FForm);
  EXPECT_EQ(other.ComponentCount(), 0);
  ASSERT_EQ(FCreated.size(), 2u);
  EXPECT_EQ(FCreated[0], h);
}

TEST_F(NetworkFactory, ChannelAndRestCreation) {
  // The second argument of NewMQTT is the client GUID that gives the component its name: in C7-x{}
  // the dash and both braces each become an underscore, which makes MQTT_C7_x__. The first
  // argument comes back as OwnerProjectGUID.
  const TRun run = Run(QStringLiteral("QuorvelLog(Form1.NewMQTT('P1', 'C7-x{}').Name);\n"
                                      "QuorvelLog(Form1.NewMQTT('P2', 'C8').OwnerProjectGUID);\n"
                                      "QuorvelLog(Form1.NewRest('R1').Name);\n"
                                      "QuorvelLog(Form1.AddNewRemoteService('Sales').RemoteServiceName);"));
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  EXPECT_EQ(run.Log, QStringList({QStringLiteral("MQTT_C7_x__"), QStringLiteral("P2"), QStringLiteral("R1"),
                                    QStringLiteral("Sales")}));
  // The opening brace, the dash and the closing brace are replaced one for one, so two underscores
  // meet after MQTT: the prefix's own and the one for the brace.
  EXPECT_EQ(QvMqttComponentName(QStringLiteral("{A-1}")), QStringLiteral("MQTT__A_1_"));
  EXPECT_TRUE(dynamic_cast<TqvMQTT*>(FForm.FindComponent(QStringLiteral("MQTT_C7_x__"))));
  // NewRest gives its object no owner and this script does not free it, so the test has to. The
  // other created objects are left alone, as the form frees them.
  for (TObject* o : FCreated)
    if (auto* r = dynamic_cast<TQVRest*>(o)) {
      EXPECT_EQ(r->Owner(), nullptr);
      delete r;
    }
}

// Kind 34 binds the MQTT client's OnMessage: the routine reads the message from the form's
// event state.
TEST_F(NetworkFactory, AMessageEventReachesTheRoutineThroughTheEventState) {
  // Run is not used here because it clears the log hook on return, and the event fires only after
  // the script has finished.
  QStringList log;
  const int installer = 0;
  GScriptLogHook.Install(&installer, [&log](const QString& m) { log << m; });
  TwsScript* unit = FScripter.AddScript(QStringLiteral(
      "procedure OnMsg;\nbegin\n  QuorvelLog(Form1.qvTopic + '|' + Form1.qvPayload + '|' + Form1.qvSenderClientID);\nend;\n"
      "begin\n  Form1.AddNewEvent(Form1.AddNewMqttClient(Form1, 'M1'), 34, 'OnMsg');\nend."));
  unit->SetUnitName(QStringLiteral("Main"));
  FScripter.SetCurrentScript(unit);
  QString error;
  try {
    FScripter.Compile();
    FScripter.Execute();
    auto* client = dynamic_cast<TqvMQTTClient*>(FForm.FindComponent(QStringLiteral("M1")));
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->OnMessage.Assigned());
    // Fires the event by hand in place of a broker: sender, topic, payload and client ID. The
    // payload is a non-ASCII letter, so the check also covers its way through the event state into
    // the script.
    client->OnMessage.Invoke(client, QStringLiteral("a/b"), QStringLiteral("\u00fc"), QStringLiteral("C1"));
  } catch (const Exception& e) {
    error = e.Message();
  }
  GScriptLogHook.Clear(&installer);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(log, QStringList{QStringLiteral("a/b|\u00fc|C1")});
}

// The members of the REST and AI objects reach the objects' own methods, with the member
// table's argument layout.
TEST_F(NetworkFactory, RestAndAiMembersCallTheObjects) {
  qvpeers::TServiceStubPeer stub;
  ASSERT_TRUE(stub.Start(QStringLiteral("echo"))) << stub.Error().toStdString();
  // X-Q is added twice, and the later value must replace the earlier one: the echo has to contain
  // two and must not contain one. R2 is never executed, so its proxy settings are only stored and
  // read back. Both REST objects have no owner, hence the r.Free calls.
  const TRun run = Run(QStringLiteral("r := Form1.NewRest('R1');\n"
                                      "r.BaseURL := '%1'; r.Resource := 'items';\n"
                                      "r.AddQuery('k', 'v'); r.AddHeader('X-Q', 'one'); r.AddHeader('X-Q', 'two');\n"
                                      "r.Execute;\n"
                                      "QuorvelLog(IntToStr(r.StatusCode)); QuorvelLog(r.Response);\n"
                                      "r.Free;\n"
                                      "r := Form1.NewRest('R2');\n"
                                      "r.SetProxyServer('127.0.0.1'); r.SetProxyPort(3128); r.SetProxyPassword('secret');\n"
                                      "QuorvelLog(r.GetProxyServer + ':' + IntToStr(r.GetProxyPort) + ' ' + r.GetProxyPassword);\n"
                                      "r.Free;\n"
                                      "a := Form1.NewOpenAIEngine('AI1');\n"
                                      "a.SetModel('m-1'); a.SetTemperature(0.25); a.SetToken('k');")
                           .arg(stub.Url(QString())),
                       QStringLiteral("var r: TQVRest; a: TqvOpenAIEngine;\n"));
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  ASSERT_EQ(run.Log.size(), 3);
  EXPECT_EQ(run.Log[2], QStringLiteral("127.0.0.1:3128 ********"));  // the password never reads back
  EXPECT_EQ(run.Log[0], QStringLiteral("200"));
  EXPECT_TRUE(run.Log[1].contains(QStringLiteral("\"query\":\"k=v\""))) << run.Log[1].toStdString();
  EXPECT_TRUE(run.Log[1].contains(QStringLiteral("\"two\""))) << run.Log[1].toStdString();
  EXPECT_FALSE(run.Log[1].contains(QStringLiteral("\"one\""))) << run.Log[1].toStdString();
  auto* ai = dynamic_cast<TqvOpenAIEngine*>(FForm.FindComponent(QStringLiteral("AI1")));
  ASSERT_TRUE(ai);
  EXPECT_EQ(ai->Model(), QStringLiteral("m-1"));
  // 0.25 has an exact binary form, so no rounding is involved in the comparison.
  EXPECT_FLOAT_EQ(ai->Temperature(), 0.25f);
}

// The notify kinds of the MQTT objects bind their own events.
TEST_F(NetworkFactory, MqttNotifyKindsBindTheObjectsEvents) {
  // The handler text here is a statement rather than a routine's name, with its quotes doubled
  // because it stands inside a script string. The handlers never run; the test only checks that
  // each of the four events has become assigned.
  const TRun run = Run(QStringLiteral("c := Form1.AddNewMqttClient(Form1, 'M1');\n"
                                      "Form1.AddNewEvent(c, 32, 'QuorvelLog(''up'')');\n"
                                      "Form1.AddNewEvent(c, 33, 'QuorvelLog(''down'')');\n"
                                      "p := Form1.NewMQTT('P1', 'C1');\n"
                                      "Form1.AddNewEvent(p, 21, 'QuorvelLog(''status'')');\n"
                                      "Form1.AddNewEvent(p, 22, 'QuorvelLog(''received'')');"),
                       QStringLiteral("var c: TqvMQTTClient; p: TqvMQTT;\n"));
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  auto* c = dynamic_cast<TqvMQTTClient*>(FForm.FindComponent(QStringLiteral("M1")));
  auto* p = dynamic_cast<TqvMQTT*>(FForm.FindComponent(QStringLiteral("MQTT_C1")));
  ASSERT_TRUE(c && p);
  EXPECT_TRUE(c->OnConnected.Assigned());
  EXPECT_TRUE(c->OnDisconnected.Assigned());
  EXPECT_TRUE(p->OnStatusChanged.Assigned());
  EXPECT_TRUE(p->OnPublishReceived.Assigned());
}

// The stream members reach the objects with the script's streams: a stream body is copied when
// set (the script frees its stream before the request runs), the answer's bytes come back as a
// script stream the object owns, and the MQTT objects take streams.
TEST_F(NetworkFactory, StreamMembersTakeAndHandOutScriptStreams) {
  qvpeers::TServiceStubPeer stub;
  ASSERT_TRUE(stub.Start(QStringLiteral("echo"))) << stub.Error().toStdString();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("body.bin"));
  {
    // The inner block closes the file at its end, so the three bytes are on disk before the script
    // loads them.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
  }
  // The script frees ms before it reads StreamBody.Size and executes, so both would fail if the
  // object had kept the script's stream. The last line must stay last, because sending on a client
  // that is not connected raises an error and ends the script; the channel's SendStream before it
  // does not. Both placeholders are filled by one arg call, so a percent sign in the address
  // cannot be mistaken for the second one.
  TRun run = Run(QStringLiteral("r := Form1.NewRest('R1');\n"
                                      "r.BaseURL := '%1'; r.Resource := 'items'; r.Method := rmPOST;\n"
                                      "ms := TMemoryStream.Create; ms.LoadFromFile('%2');\n"
                                      "r.StreamBody := ms; ms.Free;\n"
                                      "QuorvelLog(IntToStr(r.StreamBody.Size));\n"
                                      "r.Execute;\n"
                                      "QuorvelLog(r.Response);\n"
                                      "QuorvelLog(IntToStr(r.StreamResponse.Size));\n"
                                      "if r.ResponseHeaders.Count > 0 then QuorvelLog('headers');\n"
                                      "QuorvelLog(r.JSONResponse.FindValue('headers.user-agent').Value);\n"
                                      "if r.JSONResponse.FindValue('no.such') = nil then QuorvelLog('nil');\n"
                                      "r.AddQuery('k', 'v'); QuorvelLog(r.ListQuery.Text);\n"
                                      "sl := TStringList.Create; sl.Add('a=1'); sl.Add('b=2');\n"
                                      "r.FormDataBody := sl; sl.Free; QuorvelLog(r.FormDataBody.Text);\n"
                                      "ms := TMemoryStream.Create; ms.LoadFromFile('%2');\n"
                                      "r.AddStreamBody(ms, 'text/plain'); r.Execute;\n"
                                      "QuorvelLog(r.Response);\n"
                                      "p := Form1.NewMQTT('P1', 'C1');\n"
                                      "p.SendStream(ms);\n"
                                      "p.ReceivedStream := ms;\n"
                                      "if p.ReceivedStream = ms then QuorvelLog('kept');\n"
                                      "ms.Free;\n"
                                      "if p.ReceivedStream = nil then QuorvelLog('gone');\n"
                                      "r.Free;\n"
                                      "c := Form1.AddNewMqttClient(Form1, 'M1');\n"
                                      "c.SendStream(nil, True, 1, False);")
                           .arg(stub.Url(QString()), file),
                       QStringLiteral("var r: TQVRest; ms: TMemoryStream; p: TqvMQTT; c: TqvMQTTClient; sl: TStringList;\n"));
  // The error is expected and comes from the final client call. The check on the log count then
  // proves that all the lines before it ran.
  EXPECT_TRUE(run.Error.contains(QStringLiteral("MQTT bağlı değil (SendStream)."))) << run.Error.toStdString();
  ASSERT_EQ(run.Log.size(), 11) << run.Log.join(u'|').toStdString();
  EXPECT_EQ(run.Log[4], QStringLiteral("Quorvel TqvRest/1.0"));
  EXPECT_EQ(run.Log[5], QStringLiteral("nil"));
  // Takes out the user agent and nil lines checked just above, so the later entries move down by
  // two: the query list, logged at index 6, is now at 4.
  run.Log.remove(4, 2);
  EXPECT_EQ(run.Log[0], QStringLiteral("3"));
  EXPECT_TRUE(run.Log[1].contains(QStringLiteral("\"body\":\"abc\""))) << run.Log[1].toStdString();
  // The stream holds the raw bytes, so its size is compared with the UTF-8 length of the logged
  // response and not with its count of characters.
  EXPECT_EQ(run.Log[2], QString::number(run.Log[1].toUtf8().size()));
  EXPECT_EQ(run.Log[3], QStringLiteral("headers"));
  // The query list shows a pair with a colon, whereas the form fields below keep their equals
  // sign.
  EXPECT_EQ(run.Log[4], QStringLiteral("k:v\r\n"));
  EXPECT_EQ(run.Log[5], QStringLiteral("a=1\r\nb=2\r\n"));
  EXPECT_TRUE(run.Log[6].contains(QStringLiteral("\"content-type\":\"text/plain\""))) << run.Log[6].toStdString();
  EXPECT_EQ(run.Log[7], QStringLiteral("kept"));
  EXPECT_EQ(run.Log[8], QStringLiteral("gone"));
}

// The browser: owned by the form, parented to the first argument, named when a name is given;
// its Navigate takes loose addresses (loopback only here).
TEST_F(NetworkFactory, WebBrowserIsOwnedByTheFormAndParentedToTheArgument) {
  // Has no owner and lives on the stack, so it can serve as a parent that is clearly not the form.
  TLayout panel(nullptr);
  panel.SetParent(&FForm);
  FScripter.AddObject(QStringLiteral("Panel"), &panel, wsHostClassOf(TLayout::StaticClass()));
  const TRun run = Run(QStringLiteral("b := Form1.AddNewWebBrowser(Panel, 'B1');\n"
                                      "b.Navigate('[Docs]( 127.0.0.1:9/a )');\n"
                                      "QuorvelLog(b.URL);\n"
                                      "Form1.AddNewWebBrowser(nil, '').Navigate('   ');"),
                       QStringLiteral("var b: TQvWebBrowser;\n"));
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  EXPECT_EQ(run.Log, QStringList{QStringLiteral("https://127.0.0.1:9/a")});
  auto* b = dynamic_cast<TQvWebBrowser*>(FForm.FindComponent(QStringLiteral("B1")));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Owner(), &FForm);
  EXPECT_EQ(b->Parent(), &panel);
  ASSERT_EQ(FCreated.size(), 2u);
  EXPECT_EQ(FCreated[0], b);
  auto* unnamed = dynamic_cast<TQvWebBrowser*>(FCreated[1]);
  ASSERT_TRUE(unnamed);
  EXPECT_TRUE(unnamed->Name().isEmpty());
  EXPECT_EQ(unnamed->Owner(), &FForm);
  EXPECT_FALSE(unnamed->HasEngine());
  // The local panel is destroyed before the form that owns the browsers. Deleting them here takes
  // b out of both while both still exist.
  delete b;
  delete unnamed;
}

}  // namespace

namespace {

// The API export makes one object of every class and frees it again: that must open no
// socket and start no thread or transfer.
TEST(NetworkClasses, MakingAndFreeingEachOpensNothing) {
  QvInitServices();
  // A class added to the network services belongs in this list too, as nothing here collects the
  // names by itself.
  for (const char* name : {"TIdHTTP", "TQvHttp", "TQVRest", "TqvMQTTClient", "TqvMQTT", "TqvMerkatoServices",
                           "TqvOpenAIEngine", "TqvRemoteService", "TQvWebBrowser"}) {
    const TClassInfo* cls = GetClass(QLatin1String(name));
    ASSERT_TRUE(cls) << name;
    ASSERT_TRUE(cls->HasFactory()) << name;
    // Created without an owner, so the delete at the end of the loop is what frees it.
    TObject* o = cls->CreateInstance(nullptr);
    ASSERT_TRUE(o) << name;
    // The count covers the whole process, so a transfer started by any class in the list shows up
    // here, with the class name in the message.
    EXPECT_EQ(THttpClient::AsyncInFlight(), 0) << name;
    if (auto* web = dynamic_cast<TWebBrowser*>(o)) {
      EXPECT_FALSE(web->HasEngine()) << name;
    }
    delete o;
  }
}

}  // namespace

namespace {

// Every network proc of the component library has its body once the services have started;
// starting twice changes nothing.
TEST(NetworkProcs, EveryEntryIsFilled) {
  using Id = TQvNetworkFactory::TProcId;
  QvInitServices();
  // The repeated call is deliberate: it checks that a second start leaves the table filled.
  QvInitServices();
  // Count ends the enumeration, so a new proc ID without a body fails here and is reported by
  // name.
  for (int i = 0; i < int(Id::Count); ++i) {
    const auto id = Id(i);
    EXPECT_TRUE(TQvNetworkFactory::HasProc(id)) << TQvNetworkFactory::ProcName(id).toStdString();
  }
}

}  // namespace
