// The members of the network objects that take or hand out script streams ("TStream",
// "TMemoryStream") and string lists ("TStringList"): TQVRest.StreamResponse, StreamBody,
// AddStreamBody, ResponseHeaders, FormDataBody, GetResponseHeaders, ListHeaders, ListQuery and
// ListUrlSegment, TqvMQTTClient.SendStream, TqvMQTT.SendStream and ReceivedStream. Defined on the scripter's classes after the component
// library's registration (step 15).
#pragma once

class TwsCustomScripter;

void QvRegisterNetworkStreamMembers(TwsCustomScripter& scripter);
// The REST object's streams and its line list become script objects (once, at start-up).
void QvUseScriptStreamsForRest();
