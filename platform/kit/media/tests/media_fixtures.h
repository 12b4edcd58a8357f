// Media the tests make themselves: animated GIFs, a Lottie square, a WAV tone.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>

// A GIF of `w` x `h` with one frame per colour, each frame filled with its colour and shown
// `delayCs` hundredths of a second; `loop` adds the looping extension.
QByteArray MakeGif(int w, int h, const QList<QRgb>& frames, int delayCs = 10, bool loop = true);
// An animated WebP of `w` x `h`: one lossless frame per colour, `delayMs` each, looping.
QByteArray MakeAnimatedWebP(int w, int h, const QList<QRgb>& frames, int delayMs = 100);
// A 64 x 64 Lottie animation of 30 frames at 30 fps: a red 16 x 16 square whose centre moves
// from (12, 32) to (52, 32).
QByteArray MakeLottieSquare();
// A mono 16-bit PCM WAV of `ms` milliseconds (a 440 Hz tone).
QByteArray MakeWav(int ms, int rate = 8000);
