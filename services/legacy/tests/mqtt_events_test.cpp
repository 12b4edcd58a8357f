// "AddNewEvent" on the MQTT objects: the channel's status and publish events, the client's
// connect, disconnect and message events; a message routine reads topic, payload and client
// from the form's event data, and a kind on the wrong object gives its error.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "scriptapi/forms/event_binding.h"
#include "scriptapi/forms/form_navigation.h"
#include "services/mqtt/mqtt_channel.h"
#include "services/mqtt/mqtt_client.h"

namespace {

// The caption serves as the log: Seen adds a "+" and Msg adds topic, payload and client, so one
// string shows which routines ran and in what order. F is global, so the routines still find the
// form when called later.
const char* const kUnit =
    "var F: TForm;\n"
    "procedure Seen;\nbegin\n  F.Caption := F.Caption + '+';\nend;\n"
    "procedure Msg;\nbegin\n  F.Caption := F.Caption + F.qvTopic + '=' + F.qvPayload + '@' + F.qvSenderClientID;\nend;\n"
    "begin\n  F := TForm.Create(nil);\n  F.Caption := '';\nend.";

TEST(MqttEvents, TheKindsBindTheChannelAndClientEvents) {
  TQvFormNavigation::ClearForTesting();
  TForm* form = nullptr;
  const int installer = 0;
  // The hook hands the test the form that the script creates. The address of installer is the key
  // under which the hook is removed again.
  GComponentCreatedHook.Install(&installer, [&](TObject* o) {
    if (auto* f = dynamic_cast<TForm*>(o)) form = f;
  });
  TRegisteredScripter s;
  ASSERT_EQ(s.Run(QString::fromLatin1(kUnit)).Error, QString());
  // Must come off before the test ends, as the lambda holds a reference to the local variable
  // form.
  GComponentCreatedHook.Clear(&installer);
  ASSERT_TRUE(form);
  // The script just run is the last in the list; routine names are looked up in its machine.
  TwsVirtualMachine* m = s.Scripter().Scripts().GetItem(s.Scripter().Scripts().Count() - 1)->VirtualMachine();
  // Both objects are owned by the form and go away when it is freed.
  auto* channel = new TqvMQTT(form);
  auto* client = new TqvMQTTClient(form);
  const auto bind = [&](TComponent* c, int kind, const char* proc) {
    TQvEventBinding::AddNewEvent(m, form, c, kind, QString::fromLatin1(proc));
  };
  // 21 and 22 are the channel's status and publish events; 32, 33 and 34 are the client's connect,
  // disconnect and message events.
  bind(channel, 21, "Seen");
  bind(channel, 22, "Seen");
  bind(client, 32, "Seen");
  bind(client, 33, "Seen");
  bind(client, 34, "Msg");
  channel->OnStatusChanged.Invoke(channel);
  channel->OnPublishReceived.Invoke(channel);
  client->OnConnected.Invoke(client);
  client->OnDisconnected.Invoke(client);
  // Four events have fired, each adding one "+".
  EXPECT_EQ(form->Caption(), QStringLiteral("++++"));
  client->OnMessage.Invoke(client, QStringLiteral("room/1"), QStringLiteral("on"), QStringLiteral("c-7"));
  EXPECT_EQ(form->Caption(), QStringLiteral("++++room/1=on@c-7"));
  QString error;
  try {
    // Kind 34 belongs to the client, so on the channel the binding must fail with the class and
    // the missing property named.
    bind(channel, 34, "Msg");
  } catch (const Exception& e) {
    error = e.Message();
  }
  EXPECT_EQ(error, QStringLiteral("AddNewEvent: TqvMQTT sinifinda OnMessage (TQVOnMessage) property'si yok"));
  TObject::Free(form);
  // Runs what is still queued for the main thread, so that it does not spill into a later test.
  MainQueue::CheckSynchronize(0);
  TQvFormNavigation::ClearForTesting();
}

}  // namespace
