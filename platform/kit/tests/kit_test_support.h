// Shared by the kit tests: event recorders and pixel probes of offscreen grabs.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/graphics/alphacolor.h"

#include <QImage>

struct NotifyCounter {
  int n = 0;
  TObject* last = nullptr;
  static void Hit(void* d, TObject* sender) {
    auto* c = static_cast<NotifyCounter*>(d);
    ++c->n;
    c->last = sender;
  }
  TNotifyEvent Event() { return TNotifyEvent::Make(this, &NotifyCounter::Hit); }
};

inline TAlphaColor PixelAt(const QImage& img, int x, int y) { return TAlphaColor(img.pixel(x, y)); }

// True when two colours differ by at most `tolerance` in each channel.
inline bool NearColor(TAlphaColor a, TAlphaColor b, int tolerance = 6) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// Binds a plain handler to any event type of the UI layer.
template <class E, class... A>
E MakeEvent(void* data, void (*handler)(void*, A...)) {
  E e;
  static_cast<TMethod&>(e) = TEventOf<A...>::Make(data, handler);
  return e;
}
