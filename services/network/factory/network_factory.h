// TQvNetworkServices: the script form's creation methods of the network objects (AddNewHttp,
// NewRest, AddNewMqttClient, AddNewMQTTConnection, NewMQTT, NewRemoteService,
// AddNewRemoteService, NewMerkatoServices, NewOpenAIEngine, AddNewWebBrowser).
//
// Each proc: the form the method is called on owns the object (NewRest: no owner); the name
// is set when not empty; the component-created hook hears of the object; the object is the
// result. Creating an object opens no socket, thread or web engine.
#pragma once

class TwsCustomScripter;
class TwsVirtualMachine;

class TQvNetworkServices {
public:
  TQvNetworkServices() = delete;

  static void AddNewWebBrowserProc(TwsVirtualMachine* m);
  static void AddNewHttpProc(TwsVirtualMachine* m);
  static void NewRestProc(TwsVirtualMachine* m);
  static void AddNewMqttClientProc(TwsVirtualMachine* m);
  static void AddNewMQTTConnectionProc(TwsVirtualMachine* m);
  static void NewMQTTProc(TwsVirtualMachine* m);
  static void NewRemoteServiceProc(TwsVirtualMachine* m);
  static void NewMerkatoServicesProc(TwsVirtualMachine* m);
  static void NewOpenAIEngineProc(TwsVirtualMachine* m);

  // What the component library's registration leaves out: the HTTP object's base class and
  // the members that take or hand out script streams.
  static void RegisterTo(TwsCustomScripter& scripter);
};

// "MQTT_" + the client GUID with every character that cannot stand in a component name as "_".
class QString;
QString QvMqttComponentName(const QString& clientGuid);
