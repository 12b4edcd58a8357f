#pragma once
// TQvLocationManager: one position fix per start. The sensor replays the NMEA file that
// QUORVEL_LOCATION_NMEA names (QtPositioning's NMEA source in simulation mode); without it there
// is no sensor and every fetch answers "0|0" at once. The system's position service is not used.
// Positions are "latitude|longitude" written with the process-wide number settings.
//
// The sensor and the permission answer live on the UI thread. FetchLocationBlocking_BG may be
// called from any thread; on the UI thread it waits in the runtime's blocking wait (queued work
// and timers run, so the fix can arrive; input to script forms is dropped).

#include "platform/component/component.h"
#include "platform/os/threads.h"

#include <memory>

class QNmeaPositionInfoSource;
class QFile;

struct TLocationInfo {
  QString Latitude;
  QString Longitude;
};

class TQvLocationManager : public TObject {
  QV_OBJECT(TQvLocationManager)
  explicit TQvLocationManager(bool isLocationActive = false);
  ~TQvLocationManager() override;

  void StartLocationSensor();
  void StopLocationSensor();
  void StopLocationProcess() { StopLocationSensor(); }
  void StartLocationProcess() { StartLocationSensor(); }
  // The last fix, or "0|0" without one or without permission.
  QString GetLocationInfo() const;
  QString FetchLocationBlocking_BG(quint32 timeoutMs);

  // The script wants the sensor running.
  bool Active() const { return FLocationSensorActive; }
  bool HasSensor() const { return FLocationSensor != nullptr; }
  bool SensorRunning() const { return FSensorRunning; }
  bool PermissionGranted() const { return FPermissionGranted; }

private:
  void CreateSensor();
  void SetSensorActive(bool value);
  void PositionChanged(double latitude, double longitude);

  TEvent FWaitEvent{true, false};
  QString FLastValue = QStringLiteral("0|0");
  bool FLocationSensorActive = false;
  bool FPermissionGranted = false;
  bool FSensorRunning = false;
  std::unique_ptr<QFile> FNmeaFile;
  std::unique_ptr<QNmeaPositionInfoSource> FLocationSensor;
  TLocationInfo FLocationInfo;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
