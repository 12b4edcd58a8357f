#pragma once
// The paint log for start-up measurements: with QUORVEL_PAINT_LOG set (read once) to a file path,
// the first paint of a page after it was shown or its cards were rebuilt appends
// "<pid> <page> <shown|cards> <monotonic µs>" to that file. Without the variable nothing happens.
#include <QString>

class TControl;

bool PaintLogEnabled();
// Records the next paint of AControl under APage ("apLogin", ...) and AWhat ("shown", "cards").
void ArmPaintLog(TControl* AControl, const QString& APage, const QString& AWhat);
