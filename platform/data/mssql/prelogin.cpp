/*
 * Speaks just enough of the TDS protocol to examine a server over a socket of its own. Channel
 * connects, frames payloads into packets and reads whole messages, all against one deadline that
 * starts with its construction. Both entry points send the same PRELOGIN request and read the
 * answer first. ProbePrelogin then takes the encryption option from it, while
 * CheckServerCertificate goes on to a TLS handshake whose records travel inside further PRELOGIN
 * packets.
 */
#include "platform/data/mssql/prelogin.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned char kPrelogin = 0x12;

// A connected socket with a deadline for every wait.
class Channel {
public:
  // Tries the resolved addresses in turn until one connects; Ok tells whether any did. The clock
  // starts before the name lookup, so a slow lookup and each failed address use up time that later
  // steps would have had.
  Channel(const QString& host, int port, int timeoutSeconds) : FTimeoutMs(qint64(timeoutSeconds) * 1000) {
    FClock.start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &list);
    if (rc != 0) {
      Error = QString::fromUtf8(gai_strerror(rc));
      return;
    }
    for (addrinfo* a = list; a && FFd < 0; a = a->ai_next) {
      // Non-blocking, so that connect returns at once with EINPROGRESS and the waiting is done in
      // Wait, under the deadline.
      int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
        if (Wait(fd, POLLOUT)) {
          int err = 0;
          socklen_t len = sizeof(err);
          // A socket also becomes writable when the connection fails; SO_ERROR tells the two
          // outcomes apart.
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
          if (err == 0) {
            FFd = fd;
            break;
          }
          Error = QString::fromLocal8Bit(strerror(err));
        }
      } else {
        Error = QString::fromLocal8Bit(strerror(errno));
      }
      close(fd);
      // The deadline is shared, so further addresses would time out at once.
      if (TimedOut) break;
    }
    freeaddrinfo(list);
  }
  ~Channel() {
    if (FFd >= 0) close(FFd);
  }
  bool Ok() const { return FFd >= 0; }

  bool SendPacket(const QByteArray& payload) {
    QByteArray p;
    p.append(char(kPrelogin)).append(char(1));
    // The length counts the 8 header bytes and goes out high byte first: the 18-byte request makes
    // 26, sent as 00 1A. The payload must stay under 65528 bytes to fit the 16 bits.
    quint16 len = quint16(payload.size() + 8);
    p.append(char(len >> 8)).append(char(len & 0xFF));
    p.append(QByteArray(4, '\0'));
    p[6] = 1;
    p += payload;
    return SendAll(p);
  }

  // One whole message (packets up to the one marked last); empty on failure.
  bool ReadMessage(QByteArray& out) {
    out.clear();
    for (;;) {
      QByteArray head;
      if (!ReadExact(8, head)) return false;
      int len = (quint8(head[2]) << 8) | quint8(head[3]);
      // A length below 8 cannot cover the header itself and would make the body size negative. No
      // Error text is set here, so callers need their own wording.
      if (len < 8) return false;
      QByteArray body;
      if (!ReadExact(len - 8, body)) return false;
      out += body;
      // Bit 0 of the status byte marks the last packet of a message.
      if (quint8(head[1]) & 1) return true;
    }
  }

  QString Error;
  bool TimedOut = false;

private:
  // Returns true when the socket is ready or has failed; the send, recv or getsockopt that follows
  // finds out which. Running out of time sets TimedOut and no Error text.
  bool Wait(int fd, short events) {
    for (;;) {
      qint64 left = FTimeoutMs - FClock.elapsed();
      if (left <= 0) {
        TimedOut = true;
        return false;
      }
      pollfd p{fd, events, 0};
      // Each poll lasts at most a second, then the remaining time is worked out anew; an
      // interrupting signal just leads to another turn.
      int rc = poll(&p, 1, int(qMin<qint64>(left, 1000)));
      if (rc > 0) return true;
      if (rc < 0 && errno != EINTR) {
        Error = QString::fromLocal8Bit(strerror(errno));
        return false;
      }
    }
  }
  bool SendAll(const QByteArray& data) {
    qsizetype sent = 0;
    while (sent < data.size()) {
      if (!Wait(FFd, POLLOUT)) return false;
      // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a SIGPIPE that
      // would end the process. A short send is continued from `sent`.
      ssize_t n = send(FFd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        Error = QString::fromLocal8Bit(strerror(errno));
        return false;
      }
      if (n > 0) sent += n;
    }
    return true;
  }
  bool ReadExact(qsizetype count, QByteArray& out) {
    out.clear();
    char buf[4096];
    while (out.size() < count) {
      if (!Wait(FFd, POLLIN)) return false;
      // Never asks for more than is missing, so bytes of the next packet stay in the socket for
      // the next call.
      ssize_t n = recv(FFd, buf, size_t(qMin<qsizetype>(count - out.size(), sizeof(buf))), 0);
      if (n == 0) {
        Error = QStringLiteral("the server closed the connection");
        return false;
      }
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        Error = QString::fromLocal8Bit(strerror(errno));
        return false;
      }
      out.append(buf, n);
    }
    return true;
  }

  int FFd = -1;
  qint64 FTimeoutMs;
  QElapsedTimer FClock;
};

// PRELOGIN with VERSION and ENCRYPTION (on), as a client sends it.
QByteArray PreloginRequest() {
  QByteArray r;
  // Two option entries of 5 bytes and the 0xFF end mark make 11. Offsets count from the start of
  // the payload, so the version lies at 11 to 16 and the encryption byte at 17.
  const int headerSize = 2 * 5 + 1;
  auto option = [&](char token, int offset, int length) {
    r.append(token).append(char(offset >> 8)).append(char(offset & 0xFF)).append(char(length >> 8)).append(char(length & 0xFF));
  };
  option(0, headerSize, 6);
  option(1, headerSize + 6, 1);
  r.append(char(0xFF));
  r.append(QByteArray("\x0c\x00\x00\x00\x00\x00", 6));
  r.append(char(1));
  return r;
}

// Walks the 5-byte option entries up to the 0xFF mark and returns the byte that option 1 points
// to. An entry 01 00 11 00 01 means offset 17, length 1. Gives -1 when the option is absent or
// points past the reply.
int EncryptionOf(const QByteArray& reply) {
  int i = 0;
  while (i + 5 <= reply.size() && quint8(reply[i]) != 0xFF) {
    int token = quint8(reply[i]);
    int off = (quint8(reply[i + 1]) << 8) | quint8(reply[i + 2]);
    int len = (quint8(reply[i + 3]) << 8) | quint8(reply[i + 4]);
    if (token == 1 && len >= 1 && off < reply.size()) return quint8(reply[off]);
    i += 5;
  }
  return -1;
}

}  // namespace

TPreloginProbe ProbePrelogin(const QString& host, int port, int timeoutSeconds) {
  TPreloginProbe r;
  Channel ch(host, port, timeoutSeconds);
  if (!ch.Ok()) {
    r.TimedOut = ch.TimedOut;
    r.Error = ch.Error;
    return r;
  }
  r.Connected = true;
  QByteArray reply;
  if (!ch.SendPacket(PreloginRequest()) || !ch.ReadMessage(reply)) {
    r.TimedOut = ch.TimedOut;
    r.Error = ch.Error;
    return r;
  }
  r.Encryption = EncryptionOf(reply);
  return r;
}

QString CheckServerCertificate(const QString& host, int port, int timeoutSeconds, const QString& caFile) {
  Channel ch(host, port, timeoutSeconds);
  QByteArray reply;
  // The PRELOGIN answer must be taken off the socket here, or the first read of the handshake
  // would feed it to TLS.
  if (!ch.Ok() || !ch.SendPacket(PreloginRequest()) || !ch.ReadMessage(reply))
    return ch.Error.isEmpty() ? QStringLiteral("no answer") : ch.Error;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return QStringLiteral("cannot start TLS");
  if (caFile.isEmpty()) SSL_CTX_set_default_verify_paths(ctx);
  else SSL_CTX_load_verify_locations(ctx, caFile.toLocal8Bit().constData(), nullptr);
  SSL* ssl = SSL_new(ctx);
  BIO* in = BIO_new(BIO_s_mem());
  BIO* out = BIO_new(BIO_s_mem());
  // The SSL object owns both memory buffers from here on, and SSL_free releases them. OpenSSL
  // reads from `in` and writes to `out`; the loop below moves the bytes to and from the packets.
  SSL_set_bio(ssl, in, out);
  SSL_set_connect_state(ssl);
  SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);  // finish the handshake, then read the verdict
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  QByteArray h = host.toUtf8();
  if (X509_VERIFY_PARAM_set1_ip_asc(param, h.constData()) != 1) X509_VERIFY_PARAM_set1_host(param, h.constData(), 0);
  SSL_set_tlsext_host_name(ssl, h.constData());
  QString reason;
  for (int round = 0; round < 20; ++round) {
    int rc = SSL_do_handshake(ssl);
    QByteArray pending;
    char buf[4096];
    int n;
    while ((n = BIO_read(out, buf, sizeof(buf))) > 0) pending.append(buf, n);
    // Sent before the result is looked at, because even a finished or failed handshake can leave a
    // last message or alert for the server.
    if (!pending.isEmpty() && !ch.SendPacket(pending)) {
      reason = ch.Error;
      break;
    }
    if (rc == 1) {
      long verdict = SSL_get_verify_result(ssl);
      if (verdict != X509_V_OK) reason = QString::fromUtf8(X509_verify_cert_error_string(verdict));
      break;
    }
    // Wanting more input is the one state that goes on to another message; other results end the
    // handshake.
    if (SSL_get_error(ssl, rc) != SSL_ERROR_WANT_READ) {
      unsigned long e = ERR_get_error();
      char text[256] = "the TLS handshake failed";
      if (e) ERR_error_string_n(e, text, sizeof(text));
      reason = QString::fromUtf8(text);
      break;
    }
    QByteArray message;
    if (!ch.ReadMessage(message)) {
      reason = ch.Error.isEmpty() ? QStringLiteral("the TLS handshake failed") : ch.Error;
      break;
    }
    BIO_write(in, message.constData(), int(message.size()));
  }
  // The error queue belongs to the thread; leftovers could be taken for errors of a later OpenSSL
  // call.
  ERR_clear_error();
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  return reason;
}
