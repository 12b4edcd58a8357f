/*
 * Seals byte strings with AES-256-GCM under a key file and opens them again. Protect and Unprotect
 * both get the key through LoadKey, which may create the file only when sealing, so opening never
 * puts a fresh key in place of a lost one. The key sits in a Key object on the stack and is wiped
 * on every return. Results go to the caller's buffer only after the last cipher step has
 * succeeded; until then that buffer is empty. The text functions wrap this pair with UTF-8 and
 * Base64.
 */
#include "platform/os/dataprotect.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/paths.h"

namespace DataProtection {
namespace {

constexpr char kMagic[4] = {'Q', 'V', 'P', '1'};
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

void Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Wipes key material when it goes out of scope.
struct Key {
    unsigned char bytes[kKeySize];
    Key() { memset(bytes, 0, sizeof(bytes)); }
    ~Key() { OPENSSL_cleanse(bytes, sizeof(bytes)); }
};

bool ReadKeyFile(const QByteArray& native, Key& key, QString* error)
{
    // With O_NOFOLLOW a symbolic link at this path makes open fail, so the key is read only from
    // the file itself.
    const int fd = open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        Fail(error, errno == ENOENT ? QStringLiteral("The data protection key does not exist")
                                    : QStringLiteral("Cannot open the data protection key"));
        return false;
    }
    // The checks use the open descriptor, not the path, so the file examined is the file read. The
    // mask 0077 covers the group and other bits: mode 0600 passes, while 0640 leaves 0040 and is
    // refused.
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0077) == 0 &&
              st.st_size == kKeySize;
    if (!ok)
        Fail(error, QStringLiteral("The data protection key is not a private key file of the current user"));
    ssize_t got = 0;
    // read may deliver fewer bytes than asked, so the loop goes on from got. A return of 0 here
    // means the file ended before 32 bytes and counts as a failure.
    while (ok && got < kKeySize) {
        const ssize_t n = read(fd, key.bytes + got, size_t(kKeySize - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            Fail(error, QStringLiteral("Cannot read the data protection key"));
        } else {
            got += n;
        }
    }
    close(fd);
    return ok;
}

// Creates the key file: written to a private temporary file, then linked into place, so two
// processes creating it at once end up with one key.
bool CreateKeyFile(const QString& path, const QByteArray& native, Key& key, QString* error)
{
    if (RAND_bytes(key.bytes, kKeySize) != 1) {
        Fail(error, QStringLiteral("Cannot create a data protection key"));
        return false;
    }
    // mkostemp replaces the X characters inside tmp, so tmp holds the real name afterwards. The
    // file is made beside the key because a hard link cannot cross file systems.
    QByteArray tmp = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        Fail(error, QStringLiteral("Cannot create the data protection key file"));
        return false;
    }
    // The data is synced before the link gives it its final name, so the key never appears under
    // that name half written. A short write is treated as a failure.
    bool ok = fchmod(fd, 0600) == 0 && write(fd, key.bytes, kKeySize) == kKeySize && fsync(fd) == 0;
    close(fd);
    // link refuses to replace an existing name, where rename would overwrite it. That keeps a key
    // another process may already have sealed data with.
    if (ok && link(tmp.constData(), native.constData()) != 0) {
        ok = false;
        if (errno == EEXIST) {
            unlink(tmp.constData());
            // This overwrites the bytes generated above, so the caller continues with the key that
            // is really on disk.
            return ReadKeyFile(native, key, error);  // another process was first
        }
    }
    unlink(tmp.constData());
    if (!ok)
        Fail(error, QStringLiteral("Cannot write the data protection key file"));
    return ok;
}

bool LoadKey(bool create, Key& key, QString* error)
{
    const QString path = KeyFilePath(error);
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing and is then refused by
    // ReadKeyFile. Errors other than ENOENT also go there and get their message from it.
    if (create && lstat(native.constData(), &st) != 0 && errno == ENOENT)
        return CreateKeyFile(path, native, key, error);
    return ReadKeyFile(native, key, error);
}

} // namespace

QString KeyFilePath(QString* error)
{
    const QString dir = Paths::ConfigDir(error);
    if (dir.isEmpty())
        return QString();
    return dir + QStringLiteral("/data-protection.key");
}

bool Protect(const QByteArray& plain, QByteArray& sealed, QString* error)
{
    sealed.clear();
    Key key;
    if (!LoadKey(true, key, error))
        return false;
    // GCM must not use a nonce twice under one key, so each call draws a new one. Sealing the same
    // bytes twice therefore gives different blobs.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, kNonceSize) != 1) {
        Fail(error, QStringLiteral("Cannot create a nonce"));
        return false;
    }
    QByteArray out;
    // For 5 plain bytes this is 4 + 12 + 5 + 16 = 37: magic at 0, nonce at 4, cipher text at 16,
    // tag at 21.
    out.resize(4 + kNonceSize + plain.size() + kTagSize);
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data());
    memcpy(p, kMagic, 4);
    memcpy(p + 4, nonce, kNonceSize);
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce set. The null output pointer in the last call marks the four bytes as
    // authenticated but not encrypted.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, p, 4) == 1;  // the header is authenticated too
    if (ok && !plain.isEmpty()) {
        ok = EVP_EncryptUpdate(ctx.get(), p + 4 + kNonceSize, &len,
                               reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1;
        total = len;
    }
    // GCM cipher text is as long as the plain text and the final step adds no bytes, but the tag
    // can be fetched only after it.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), p + 4 + kNonceSize + total, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, p + 4 + kNonceSize + plain.size()) == 1;
    if (!ok) {
        Fail(error, QStringLiteral("Cannot protect the data"));
        return false;
    }
    sealed = out;
    return true;
}

bool Unprotect(const QByteArray& sealed, QByteArray& plain, QString* error)
{
    plain.clear();
    // The smallest valid blob is 4 + 12 + 16 = 32 bytes, the sealed form of empty data. Anything
    // shorter would make cipherLen negative.
    if (sealed.size() < 4 + kNonceSize + kTagSize || memcmp(sealed.constData(), kMagic, 4) != 0) {
        Fail(error, QStringLiteral("The protected data is not valid"));
        return false;
    }
    Key key;
    if (!LoadKey(false, key, error))
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(sealed.constData());
    const int cipherLen = int(sealed.size()) - 4 - kNonceSize - kTagSize;
    QByteArray out;
    out.resize(cipherLen);
    unsigned char tag[kTagSize];
    memcpy(tag, p + 4 + kNonceSize + cipherLen, kTagSize);
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The setup mirrors Protect, including the four header bytes as authenticated data; leaving
    // them out would make the tag check fail for every blob.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, p + 4) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, p, 4) == 1;
    if (ok && cipherLen > 0)
        ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, p + 4 + kNonceSize,
                               cipherLen) == 1;
    unsigned char finalBuf[16];
    // The final step compares the tag. Until it succeeds the bytes in out are unverified, which is
    // why they are wiped on failure and not handed over.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), finalBuf, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        Fail(error, QStringLiteral("The protected data was changed or belongs to another user"));
        return false;
    }
    plain = out;
    return true;
}

QString ProtectText(const QString& text, QString* error)
{
    if (text.isEmpty())
        return QString();
    QByteArray sealed;
    if (!Protect(text.toUtf8(), sealed, error))
        return QString();
    return QString::fromLatin1(sealed.toBase64());
}

bool UnprotectText(const QString& base64, QString& text, QString* error)
{
    text.clear();
    QString clean = base64;
    // Line breaks are removed anywhere, so Base64 wrapped over several lines is accepted. Other
    // white space inside the text makes the strict decoder fail.
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    clean = clean.trimmed();
    auto decoded = QByteArray::fromBase64Encoding(clean.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty string decodes without an error, so it needs its own test. The empty result
    // ProtectText gives for empty text is thus refused here.
    if (clean.isEmpty() || !decoded) {
        Fail(error, QStringLiteral("The protected data is not valid"));
        return false;
    }
    QByteArray plain;
    if (!Unprotect(*decoded, plain, error))
        return false;
    text = QString::fromUtf8(plain);
    return true;
}

} // namespace DataProtection
