/*
 * Keeps a numbered list of listeners and calls them when a screen's scale may have changed. The
 * first Subscribe under a GUI application connects the screens' signals, which all lead to Send.
 * Listeners may subscribe or unsubscribe while Send runs.
 */
#include "components/media/scalechanged.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>
#include <map>
#include <vector>

namespace {

std::map<qint32, std::function<void()>>& Listeners() {
  static std::map<qint32, std::function<void()>> listeners;
  return listeners;
}

void WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, qApp, [] { TScaleChangedMessage::Send(); });
  QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, qApp, [] { TScaleChangedMessage::Send(); });
}

// Connects the screens' signals once per application object.
void WatchScreens() {
  static QObject* watched = nullptr;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // Without a GUI application nothing is marked as watched, so a later Subscribe tries again.
  if (!app || watched == app) return;
  watched = app;
  // Forgetting the destroyed application lets a new one be connected, even at the same address.
  QObject::connect(app, &QObject::destroyed, [] { watched = nullptr; });
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  QObject::connect(app, &QGuiApplication::screenAdded, app, [](QScreen* screen) {
    WatchScreen(screen);
    TScaleChangedMessage::Send();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, app, [] { TScaleChangedMessage::Send(); });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [] { TScaleChangedMessage::Send(); });
}

}  // namespace

qint32 TScaleChangedMessage::Subscribe(std::function<void()> listener) {
  static qint32 last = 0;
  WatchScreens();
  // Numbering starts at 1, also after the largest id, which leaves 0 free to mean no subscription.
  last = last == std::numeric_limits<qint32>::max() ? 1 : last + 1;
  Listeners()[last] = std::move(listener);
  return last;
}

void TScaleChangedMessage::Unsubscribe(qint32 id) { Listeners().erase(id); }

void TScaleChangedMessage::Send() {
  // A listener may end its own or another subscription: each is looked up when its turn comes.
  std::vector<qint32> ids;
  for (const auto& entry : Listeners()) ids.push_back(entry.first);
  for (qint32 id : ids) {
    auto it = Listeners().find(id);
    if (it == Listeners().end()) continue;
    // The copy keeps the function alive if the listener erases its own map entry while running.
    const std::function<void()> listener = it->second;
    if (listener) listener();
  }
}

int TScaleChangedMessage::SubscriberCount() { return int(Listeners().size()); }
