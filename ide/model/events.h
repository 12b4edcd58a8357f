#pragma once
// Event bindings of a form unit: event property lines («OnClick = Button1Click») inside the
// object blocks of its form text, and the same kept apart one per line in the document's
// bindings list («Button1.OnClick = Button1Click»). Also the handler routines in the code that
// such bindings name.
//
// An event line is "On", an ASCII capital letter and identifier characters, "=", one bare
// identifier (so «Online = True» is a property, not a binding). An object line starts with
// "object", "inherited" or "inline", a name and ":". A handler's header is the first line whose
// trimmed text starts with "procedure " and the name, followed by the end of the line or a
// character that cannot continue the name.

#include "platform/rtl/stringlist.h"

#include <QString>

class TObject;
class TTypeInfo;

QString EventBindingKey(const QString& AComponent, const QString& AEvent);
QString DefaultHandlerName(const QString& AComponent, const QString& AEvent);

// TNotifyEvent, TMouseEvent and TMouseMoveEvent (by type name).
bool IsSupportedEventType(const QString& AEventTypeName);
bool IsSupportedEventType(const TTypeInfo* AEventType);
// The parameter text of a generated handler; "Sender: TObject" for any other type.
QString EventParamsText(const QString& AEventTypeName);
QString EventParamsText(const TTypeInfo* AEventType);

// Line rules, shared with the tools and tests.
bool ParseObjectLine(const QString& ALine, QString& AName);
bool ParseEventLine(const QString& ALine, QString& AEvent, QString& AHandler);
// Key (trimmed text before the first "=") and trimmed handler; false without "=".
bool SplitBinding(const QString& ALine, QString& AKey, QString& AHandler);

QString GetEventBinding(const TStringList* AEvents, const QString& AComponent, const QString& AEvent);
void SetEventBinding(TStringList* AEvents, const QString& AComponent, const QString& AEvent, const QString& AHandler);
void RemoveComponentBindings(TStringList* AEvents, const QString& AComponent);
void RemoveComponentsBindings(TStringList* AEvents, const TStringList* ANames);
void RenameComponentBindings(TStringList* AEvents, TStringList* ACode, const QString& AOldName, const QString& ANewName);
void RenameHandlerInCode(TStringList* ACode, const QString& AOldHandler, const QString& ANewHandler);

void ExtractEventBindings(TStringList* ADfm, TStringList* AEvents);
void LoadEventsFromDesign(const TStringList* ADesign, TStringList* AEvents);
void EffectiveEventBindings(const TStringList* ADesign, const TStringList* AEvents, TStringList* AOut);
void MergeEventBindings(TStringList* ADfm, const TStringList* AEvents);

int FindHandlerLine(const TStringList* ACode, const QString& AHandler);
bool InsertHandlerStub(TStringList* ACode, const QString& AHandler, const TTypeInfo* AEventType);
bool InsertHandlerStub(TStringList* ACode, const QString& AHandler, const QString& AEventTypeName);
// The event a double-click in the designer binds, from the control's published properties.
QString DefaultEventName(const TObject* AControl);

bool IsHandlerEmpty(const TStringList* ACode, const QString& AHandler);
bool DeleteHandler(TStringList* ACode, const QString& AHandler);
void RemoveHandlerBindings(TStringList* AEvents, const QString& AHandler);
bool RemoveEmptyHandlers(TStringList* ACode, TStringList* AEvents);
