#pragma once
// The IDE model's small shared types: view modes, message kinds, unit kinds, the callbacks of
// the command host, and the helpers between unit kinds and their stored kind values.

#include "platform/rtl/exceptions.h"

#include <QString>
#include <cstdint>
#include <functional>

enum TIDEViewMode { vmCode, vmDesign, vmDesignCode };
enum TIDEMessageKind { mkInfo, mkSuccess, mkWarning, mkError };

// 1 code unit, 2 form unit, 3 class unit.
using TIDEUnitKind = std::uint8_t;
inline constexpr TIDEUnitKind ukCode = 1;
inline constexpr TIDEUnitKind ukForm = 2;
inline constexpr TIDEUnitKind ukClass = 3;

using TIDENotify = std::function<void()>;
using TIDEDocNotify = std::function<void(int AIndex)>;
using TIDEGetGuid = std::function<QString(const QString& AName, const QString& AKind)>;
using TIDELogNotify = std::function<void(TIDEMessageKind AKind, const QString& AText)>;

// Module names of the cloud records.
inline const QString kMainModule = QStringLiteral("PROJECT.SCRIPT");
inline const QString kUnitModule = QStringLiteral("PROJECT.SCRIPT.UNIT");

// "Form", "Class" or "Code".
QString UnitKindCaption(TIDEUnitKind AKind);
// "WyxFormCode", "WyxClass" or "WyxObject".
QString UnitKindTypeName(TIDEUnitKind AKind);
// 2 with a form-text record; else by the kind value (ASCII case-insensitive).
TIDEUnitKind UnitKindFromTypeName(const QString& AValStr, bool AHasDesign);
// False when either flag suppresses the test, else whether the texts differ (ordinal).
bool TextDiffers(const QString& AText1, const QString& AText2, bool ASuppress1, bool ASuppress2);
