#pragma once
// Small helpers for building the workspace panels in code.

#include "platform/ui/control.h"

inline void SetMarginsOf(TControl* AControl, float ALeft, float ATop, float ARight, float ABottom)
{
    AControl->Margins()->SetAll(ALeft, ATop, ARight, ABottom);
}

// A notify event that calls a member function of the object given.
template <class T, void (T::*Method)()>
TNotifyEvent NotifyOf(T* AObject)
{
    return TNotifyEvent::Make(AObject, [](void* d, TObject*) { (static_cast<T*>(d)->*Method)(); });
}
