// The small types shared by the UI classes: shift state, mouse buttons, alignment, close
// actions, modal results, and the event types controls and forms fire.
#pragma once

#include "platform/typeinfo/builder.h"
#include "platform/ui/graphics/canvas.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/graphics/geometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

class Exception;

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand, ssHorizontal };
QV_ENUM(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble", "ssTouch", "ssPen",
        "ssCommand", "ssHorizontal")
using TShiftState = TSet<TShiftStateFlag>;
QV_SET(TShiftState, TShiftStateFlag)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
QV_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")

// How a control places itself in its parent. Scripts pass the ordinals, so the order is fixed.
// The layout runs in three passes: the Most* kinds in child order over the full side, then the
// side kinds (Top, Left, Right, Bottom and their placements of the control's own length at the
// start, centre or end of the band), then the rest in what remains.
enum class TAlignLayout {
  None, Top, TopLeft, TopCenter, TopRight, Left, LeftTop, LeftCenter, LeftBottom, Right, RightTop,
  RightCenter, RightBottom, Bottom, BottomLeft, BottomCenter, BottomRight, MostTop, MostBottom, MostLeft,
  MostRight, Client, Contents, Center, VertCenter, HorzCenter, Horizontal, Vertical, Scale, Fit, FitLeft,
  FitRight
};
QV_ENUM(TAlignLayout, "None", "Top", "TopLeft", "TopCenter", "TopRight", "Left", "LeftTop", "LeftCenter",
        "LeftBottom", "Right", "RightTop", "RightCenter", "RightBottom", "Bottom", "BottomLeft", "BottomCenter",
        "BottomRight", "MostTop", "MostBottom", "MostLeft", "MostRight", "Client", "Contents", "Center",
        "VertCenter", "HorzCenter", "Horizontal", "Vertical", "Scale", "Fit", "FitLeft", "FitRight")

// The sides of its parent an unaligned control keeps its distance to.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
QV_ENUM(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
using TAnchors = TSet<TAnchorKind>;
QV_SET(TAnchors, TAnchorKind)

// Whether a control can be dragged inside the program.
enum TDragMode { dmManual, dmAutomatic };
QV_ENUM(TDragMode, "dmManual", "dmAutomatic")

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
                  vkF1 = 112, vkF12 = 123, vkHardwareBack = 137, vkSemicolon = 186, vkEqual = 187,
                  vkComma = 188, vkMinus = 189, vkPeriod = 190, vkSlash = 191, vkTilde = 192,
                  vkLeftBracket = 219, vkBackslash = 220, vkRightBracket = 221, vkQuote = 222;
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

// Gestures: only injected on the desktop (no touch input there).
enum TInteractiveGesture { igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap, igLongTap };
QV_ENUM(TInteractiveGesture, "igZoom", "igPan", "igRotate", "igTwoFingerTap", "igPressAndTap", "igLongTap")
enum TInteractiveGestureFlag { gfBegin, gfInertia, gfEnd };
QV_ENUM(TInteractiveGestureFlag, "gfBegin", "gfInertia", "gfEnd")
using TInteractiveGestureFlags = TSet<TInteractiveGestureFlag>;
QV_SET(TInteractiveGestureFlags, TInteractiveGestureFlag)
struct TGestureEventInfo {
  qint32 GestureID = 0;
  TPointF Location;
  quint32 Flags = 0;  // TInteractiveGestureFlags mask
  float Angle = 0;
  qint32 InertiaVector = 0;
  qint32 Distance = 0;
  TPointF TapLocation;
};
QV_DECLARE_RECORD(TGestureEventInfo)

class TControl;
class TFmxObject;

// procedure(Sender; Shift; WheelDelta: Integer; var Handled: Boolean); 120 units a notch.
struct TMouseWheelEvent : TEventOf<TObject*, TShiftState, qint32, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TMouseWheelEvent")); }
};
// procedure(Sender; const Point: TPointF)
struct TTapEvent : TEventOf<TObject*, TPointF> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TTapEvent")); }
};
// procedure(Sender; const EventInfo: TGestureEventInfo; var Handled: Boolean)
struct TGestureEvent : TEventOf<TObject*, TGestureEventInfo, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TGestureEvent")); }
};
// procedure(Sender; KeyboardVisible: Boolean; const Bounds: TRectF)
struct TVirtualKeyboardEvent : TEventOf<TObject*, bool, TRectF> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TVirtualKeyboardEvent")); }
};
// procedure(Sender; const Item: TObject)
struct TItemEvent : TEventOf<TObject*, TObject*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TItemEvent")); }
};
// procedure(Sender; const Column: TObject; const Row: Integer)
struct TCellClick : TEventOf<TObject*, TObject*, qint32> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TCellClick")); }
};
// procedure(Sender; Canvas: TCanvas; const ARect: TRectF)
struct TPaintEvent : TEventOf<TObject*, TCanvas*, TRectF> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TPaintEvent")); }
};
// Drag inside the program: procedure(Sender; const Data: TObject; const Point: TPointF)
struct TDragDropEvent : TEventOf<TObject*, TObject*, TPointF> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TDragDropEvent")); }
};
// procedure(Sender; const Data: TObject; const Point: TPointF): the pointer of a drag came over
// the control (its leaving is a TNotifyEvent).
struct TDragEnterEvent : TEventOf<TObject*, TObject*, TPointF> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TDragEnterEvent")); }
};
// procedure(Sender; const Data: TObject; const Point: TPointF; var Accept: Boolean)
struct TDragOverEvent : TEventOf<TObject*, TObject*, TPointF, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TDragOverEvent")); }
};
