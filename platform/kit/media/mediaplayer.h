// TMediaPlayer: plays a local sound or video file through QtMultimedia. The back end is made
// on first use (a file name or Play), never by creating or freeing the component.
//
// Only local files play: a URL (anything with a scheme other than file:) raises
// EArgumentException "Media player plays local files only: <name>", a missing file raises
// EFOpenError "Cannot open file \"<name>\". File not found". Without an audio output (no sound
// server) the player still plays, silently, on the wall clock (CurrentTime runs, State turns
// Stopped at the end), AudioOutputAvailable is false and ErrorText is "no audio output". Waiting for
// the file's length (Duration right after FileName) is bounded by kMediaLoadTimeoutMs. A
// file the back end cannot open does not play: State stays Stopped and ErrorText says why.
//
// Times are TMediaTime: 100 ns units (kMediaTimeScale per second).
#pragma once

#include "platform/ui/fmxobject.h"

#include <memory>

using TMediaTime = qint64;
constexpr TMediaTime kMediaTimeScale = 10000000;
constexpr int kMediaLoadTimeoutMs = 3000;

enum class TMediaState { Unavailable, Playing, Stopped };
QV_ENUM(TMediaState, "Unavailable", "Playing", "Stopped")

class TMediaPlayer : public TFmxObject {
  QV_OBJECT(TMediaPlayer)
  explicit TMediaPlayer(TComponent* AOwner = nullptr);
  ~TMediaPlayer() override;

  QString FileName() const { return FFileName; }
  void SetFileName(const QString& v);
  void Play();
  // Pauses: the position stays (set CurrentTime to 0 to start over).
  void Stop();
  // Unloads the file.
  void Clear();
  TMediaTime CurrentTime() const;
  void SetCurrentTime(TMediaTime v);
  TMediaTime Duration() const;
  TMediaState State() const;
  // 0..1.
  float Volume() const { return FVolume; }
  void SetVolume(float v);
  bool AudioOutputAvailable() const;
  // The back end's error, else "no audio output" when there is none, else "".
  QString ErrorText() const;
  // True once the back end exists (tests: creating and freeing makes none).
  bool HasBackend() const { return bool(D); }

private:
  struct Impl;
  void Ensure() const;
  void WaitLoaded() const;
  mutable std::unique_ptr<Impl> D;
  QString FFileName;
  float FVolume = 1;
};
