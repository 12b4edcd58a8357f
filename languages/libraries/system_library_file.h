// The file object behind a script file variable: a buffered text file.
//
// A file is assigned a name, then opened for reading (Reset), for writing (Rewrite) or for
// appending (Append), read line by line or written value by value through a 128-byte buffer,
// and closed. Text is kept in the system's 8-bit code page (the locale's encoding). A
// character 26 (Ctrl+Z) ends the text when reading. Every failure raises EInOutError with the
// classic input/output result code and its text.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

enum class TFileMode { fmClosed, fmInput, fmOutput };

class TFileClass {
public:
  static constexpr int kBufferSize = 128;
  static constexpr int kMaxNameLength = 259;

  // EInOutError "Invalid filename" (3) for a name longer than 259 characters.
  explicit TFileClass(const QString& fileName);
  // Closes the file when it is open.
  ~TFileClass();
  TFileClass(const TFileClass&) = delete;
  TFileClass& operator=(const TFileClass&) = delete;

  const QString& FileName() const { return FName; }
  TFileMode Mode() const { return FMode; }

  // An open file is closed first; a failing open leaves the file closed.
  void Reset();
  void Rewrite();
  void Append();
  // Writes out buffered output and closes; nothing for a closed file.
  void Close();

  void Write(const QString& text);
  void WriteLn(const QString& text);
  // The rest of the current line without its break (LF or CR LF); empty at the end.
  QString ReadLn();
  bool Eof();
  // Position and size in bytes divided by the 128-byte record size (103 when not open).
  qint32 FilePos() const;
  qint32 FileSize() const;

  // The text of an input/output result code: "File not found", ..., "I/O error %d".
  static QString IoErrorText(int code);
  [[noreturn]] static void RaiseIoError(int code);

private:
  void OpenFailed();
  void CheckInput() const;
  void CheckOutput() const;
  void FlushBuffer();
  // The next byte without taking it; -1 at the end.
  int PeekByte();

  QString FName;
  TFileMode FMode = TFileMode::fmClosed;
  QFile FFile;
  QByteArray FBuffer;  // output: pending bytes; input: bytes read ahead
  qsizetype FBufPos = 0;
  QStringEncoder FEncoder{QStringConverter::System};
  QStringDecoder FDecoder{QStringConverter::System};
};
