// The stream members of the network objects, which take or hand out script streams ("TStream",
// "TMemoryStream"): TQVRest.StreamResponse, StreamBody and AddStreamBody, TqvMQTTClient.SendStream,
// TqvMQTT.SendStream and ReceivedStream. Defined on the scripter's classes after the component
// library's registration (step 15).
#pragma once

class TwsCustomScripter;

void QvRegisterNetworkStreamMembers(TwsCustomScripter& scripter);
// The REST object's streams become script streams (once, at start-up).
void QvUseScriptStreamsForRest();
