/*
 * Appends one timed line to the log file when an armed control next paints. ArmPaintLog hangs a
 * one-shot event filter on the control's widget, and the filter writes the line, then removes
 * itself. Two calls before the same paint leave two filters, so each gets its own line.
 */
#include "ide/cloud/pages/paintlog.h"

#include "platform/ui/control.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace {
const QString& PaintLogPath()
{
  static const QString path = qEnvironmentVariable("QUORVEL_PAINT_LOG").trimmed();
  return path;
}

// The widget is the parent, so a probe that never sees a paint is deleted with it.
class TPaintProbe : public QObject {
public:
  TPaintProbe(QWidget* AWidget, QString ALine) : QObject(AWidget), FLine(std::move(ALine)) {}
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override
  {
    if (AEvent->type() == QEvent::Paint && !FDone) {
      // deleteLater works only later, so the flag keeps a further paint from being logged
      // meanwhile.
      FDone = true;
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
      QFile f(PaintLogPath());
      if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((FLine + QLatin1Char(' ') + QString::number(us) + QLatin1Char('\n')).toUtf8());
      AWatched->removeEventFilter(this);
      deleteLater();
    }
    // The paint event goes on to the widget; the time taken is that of its arrival, before any
    // drawing.
    return false;
  }

private:
  QString FLine;
  bool FDone = false;
};
}  // namespace

bool PaintLogEnabled() { return !PaintLogPath().isEmpty(); }

void ArmPaintLog(TControl* AControl, const QString& APage, const QString& AWhat)
{
  if (!PaintLogEnabled() || !AControl || !AControl->Peer())
    return;
  QWidget* w = AControl->Peer();
  auto* probe = new TPaintProbe(w, QString::number(QCoreApplication::applicationPid()) + QLatin1Char(' ') + APage +
                                       QLatin1Char(' ') + AWhat);
  w->installEventFilter(probe);
  // Asks for a paint, as the widget might otherwise have no reason to repaint.
  w->update();
}
