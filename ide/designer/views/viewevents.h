// Binds a captureless handler (data pointer first) to any event type of the UI layer.
#pragma once

#include "platform/typeinfo/typeof.h"

template <class E, class F>
E MakeViewEvent(void* AData, F AHandler) {
  typename E::Handler h = AHandler;
  E e;
  e.Code = reinterpret_cast<void*>(h);
  e.Data = AData;
  return e;
}
