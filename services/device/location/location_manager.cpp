/*
 * Wraps a replayed NMEA recording as a location sensor for scripts. A start creates the sensor if
 * needed, asks for permission and runs it; the first valid position is stored as text, signals
 * FWaitEvent and stops the sensor again. A denied permission or an absent sensor signals the same
 * event with "0|0", so FetchLocationBlocking_BG wakes early on these outcomes too and not just on
 * a fix.
 */
#include "services/device/location/location_manager.h"

#include "platform/os/mainqueue.h"
#include "platform/rtl/numconv.h"
#include "platform/typeinfo/builder.h"
#include "runtime/core/blocking_wait.h"
#include "services/device/location/permissions.h"

#include <QFile>
#include <QNmeaPositionInfoSource>

QV_CLASS(TQvLocationManager, TObject)
  .Constructor("Create", [](bool AIsLocationActive) { return new TQvLocationManager(AIsLocationActive); })
      .Params({"AIsLocationActive"})
  .Method("StartLocationSensor", &TQvLocationManager::StartLocationSensor)
  .Method("StopLocationSensor", &TQvLocationManager::StopLocationSensor)
  .Method("StartLocationProcess", &TQvLocationManager::StartLocationProcess)
  .Method("StopLocationProcess", &TQvLocationManager::StopLocationProcess)
  .Method("GetLocationInfo", &TQvLocationManager::GetLocationInfo)
  .Method("FetchLocationBlocking_BG", &TQvLocationManager::FetchLocationBlocking_BG).Params({"TimeoutMs"})
QV_END_CLASS

TQvLocationManager::TQvLocationManager(bool isLocationActive) {
  FLocationSensorActive = isLocationActive;
  if (isLocationActive) StartLocationSensor();
}

TQvLocationManager::~TQvLocationManager() {
  *FAlive = false;  // a permission answer still queued finds the manager gone
  StopLocationSensor();
  // The source reads from the file through a raw device pointer, so it has to go before the file
  // does.
  FLocationSensor.reset();
  FNmeaFile.reset();
}

// Leaves FLocationSensor null when the variable is empty or the file is missing or can't be
// opened. StartLocationSensor calls this again while there is no sensor, so a path set later still
// takes effect.
void TQvLocationManager::CreateSensor() {
  const QString path = qEnvironmentVariable("QUORVEL_LOCATION_NMEA");
  if (path.isEmpty() || !QFile::exists(path)) return;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) return;
  auto source = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
  source->setDevice(file.get());
  source->setUpdateInterval(0);
  QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, [this](const QGeoPositionInfo& info) {
    if (info.isValid()) PositionChanged(info.coordinate().latitude(), info.coordinate().longitude());
  });
  FNmeaFile = std::move(file);
  FLocationSensor = std::move(source);
}

// Keeps the wish (FLocationSensorActive) apart from the actual state (FSensorRunning): the source
// runs only when the sensor is wanted and permission was granted. Repeating the current state does
// nothing, so a running replay isn't rewound.
void TQvLocationManager::SetSensorActive(bool value) {
  FLocationSensorActive = value;
  if (!FLocationSensor) return;
  const bool run = value && FPermissionGranted;
  if (run == FSensorRunning) return;
  // Set first: starting may deliver a fix at once, which stops the sensor again.
  FSensorRunning = run;
  if (run) {
    FNmeaFile->seek(0);  // every start replays the recording from its beginning
    FLocationSensor->startUpdates();
  } else {
    FLocationSensor->stopUpdates();
  }
}

void TQvLocationManager::StartLocationSensor() {
  if (!FLocationSensor) CreateSensor();
  if (!FLocationSensor) {
    FLastValue = QStringLiteral("0|0");
    FWaitEvent.SetEvent();
    return;
  }
  // Drops the previous fix, so GetLocationInfo answers "0|0" until this start delivers one.
  FLocationInfo = TLocationInfo();
  std::weak_ptr<bool> alive = FAlive;
  QvRequestLocationPermission([this, alive](TQvPermissionStatus status) {
    const std::shared_ptr<bool> live = alive.lock();
    // The lock fails once the manager is freed, and the flag is already false while its destructor
    // runs. Either way `this` must not be touched.
    if (!live || !*live) return;
    FPermissionGranted = QvPermissionAllows(status);
    if (FPermissionGranted) {
      SetSensorActive(true);
    } else {
      SetSensorActive(false);
      FLastValue = QStringLiteral("0|0");
      FWaitEvent.SetEvent();
    }
  });
}

void TQvLocationManager::StopLocationSensor() { SetSensorActive(false); }

void TQvLocationManager::PositionChanged(double latitude, double longitude) {
  FLocationInfo.Latitude = FloatToStr(latitude);
  FLocationInfo.Longitude = FloatToStr(longitude);
  FLastValue = FLocationInfo.Latitude + u'|' + FLocationInfo.Longitude;
  // FLastValue is written before the event is set, because a waiting fetch reads it as soon as it
  // wakes.
  FWaitEvent.SetEvent();
  StopLocationSensor();
}

QString TQvLocationManager::GetLocationInfo() const {
  if (FLocationInfo.Latitude.isEmpty() || !FPermissionGranted) return QStringLiteral("0|0");
  return FLocationInfo.Latitude + u'|' + FLocationInfo.Longitude;
}

QString TQvLocationManager::FetchLocationBlocking_BG(quint32 timeoutMs) {
  FLastValue = QStringLiteral("0|0");
  // Reset before the start: without a sensor the start signals at once, and a later reset would
  // lose that signal and wait out the whole timeout.
  FWaitEvent.ResetEvent();
  const bool onUi = MainQueue::IsMainThread();
  auto start = [this] {
    StartLocationSensor();
    if (!FLocationSensor) FWaitEvent.SetEvent();
  };
  if (onUi) start();
  else MainQueue::Synchronize(start);
  // The waits take an int, so larger values are capped: 3000000000 becomes 2147483647 instead of
  // turning negative.
  const int limit = timeoutMs > quint32(INT_MAX) ? INT_MAX : int(timeoutMs);
  bool signalled = false;
  if (onUi) {
    TQvBlockingWaitScope scope;
    signalled = QvBlockingWait([this] { return FWaitEvent.IsSet(); }, limit);
  } else {
    signalled = FWaitEvent.WaitFor(limit) == TWaitResult::wrSignaled;
  }
  if (signalled && !FLastValue.isEmpty()) return FLastValue;
  return QStringLiteral("0|0");
}
