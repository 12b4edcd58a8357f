// TqvOpenAIEngine: one stateless chat-completions exchange per SendAIMessage, with the
// script's own API key. Never raises: failures go to LastError. The endpoint is the
// `aiEndpoint` setting; the key is only ever sent in the Authorization header.
#pragma once

#include "platform/component/component.h"

#include <QByteArray>
#include <QString>

inline constexpr int kQvAiConnectTimeoutMs = 10000;
inline constexpr int kQvAiSilenceTimeoutMs = 120000;
inline constexpr qint64 kQvServiceMaxAnswerBytes = qint64(16) << 20;  // 16 MiB

class TqvOpenAIEngine : public TComponent {
  QV_OBJECT(TqvOpenAIEngine)
public:
  explicit TqvOpenAIEngine(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  void SetToken(const QString& AToken) { FToken = AToken; }
  void SetTemperature(float AValue) { FTemperature = AValue; }
  float Temperature() const { return FTemperature; }
  void SetModel(const QString& AValue) { FModel = AValue; }
  const QString& Model() const { return FModel; }
  QString SendAIMessage(const QString& AText);

  // The request body of a message (exactly as sent).
  QByteArray RequestBody(const QString& AText) const;
  // Reads an answer body: true with the reply, or false with the LastError text.
  static bool ReadReply(const QByteArray& body, QString& reply, QString& error);

  const QString& LastError() const { return FLastError; }
  QString ChatId;
  QString NewMessageContent;
  QString OnNewMessageEvent;
  QString OnOpenAIExceptionEvent;
  QString OnExceptionEvent;
  bool AllowPlainHttp = false;

private:
  QString FToken;
  float FTemperature = 0.7f;
  QString FModel = QStringLiteral("gpt-4o-mini");
  QString FLastError;
};
