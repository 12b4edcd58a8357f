// The small types shared by the UI classes: shift state, mouse buttons, alignment, close
// actions, modal results, and the event types controls and forms fire.
#pragma once

#include "platform/typeinfo/builder.h"

#include <QtGlobal>

class Exception;

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
QV_ENUM(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
using TShiftState = TSet<TShiftStateFlag>;
QV_SET(TShiftState, TShiftStateFlag)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
QV_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")

// How a control places itself in its parent (child order decides who goes first).
enum class TAlignLayout { None, Top, Left, Right, Bottom, Client, Contents, Center };
QV_ENUM(TAlignLayout, "None", "Top", "Left", "Right", "Bottom", "Client", "Contents", "Center")

// What closing a form does.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
QV_ENUM(TCloseAction, "caNone", "caHide", "caFree", "caMinimize")

// Modal results (the values of the usual dialog buttons).
using TModalResult = qint32;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;

// Virtual-key codes of the keys that have no character of their own (letters and digits use
// their upper-case character code).
namespace VirtualKeys {
constexpr quint16 vkBack = 8, vkTab = 9, vkReturn = 13, vkShift = 16, vkControl = 17, vkMenu = 18,
                  vkEscape = 27, vkSpace = 32, vkPrior = 33, vkNext = 34, vkEnd = 35, vkHome = 36,
                  vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40, vkInsert = 45, vkDelete = 46,
                  vkF1 = 112, vkF12 = 123;
}

// procedure(Sender; Button; Shift; X, Y: Single)
struct TMouseEvent : TEventOf<TObject*, TMouseButton, TShiftState, float, float> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TMouseEvent")); }
};
// procedure(Sender; Shift; X, Y: Single)
struct TMouseMoveEvent : TEventOf<TObject*, TShiftState, float, float> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TMouseMoveEvent")); }
};
// procedure(Sender; var Key: Word; var KeyChar: Char; Shift): zeroing Key and KeyChar consumes it.
struct TKeyEvent : TEventOf<TObject*, quint16&, QChar&, TShiftState> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKeyEvent")); }
};
// procedure(Sender; var Action: TCloseAction)
struct TCloseEvent : TEventOf<TObject*, TCloseAction&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TCloseEvent")); }
};
// procedure(Sender; var CanClose: Boolean)
struct TCloseQueryEvent : TEventOf<TObject*, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TCloseQueryEvent")); }
};
// procedure(Sender; E: Exception)
struct TExceptionEvent : TEventOf<TObject*, Exception*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TExceptionEvent")); }
};
