// Scale-changed messages: controls that draw in device pixels hear when a screen's scale
// changes (its resolution or scale setting changed, a screen came or went, the primary screen
// moved). Subscriptions are numbered; the screens' signals send the message once the first
// subscriber is there. UI thread only.
#pragma once

#include <QtGlobal>

#include <functional>

class TScaleChangedMessage {
public:
  TScaleChangedMessage() = delete;

  // A subscription id (greater than 0).
  static qint32 Subscribe(std::function<void()> listener);
  // Ends a subscription; unknown ids and 0 are ignored.
  static void Unsubscribe(qint32 id);
  // Tells every subscriber (what the screens' signals call).
  static void Send();
  static int SubscriberCount();
};
