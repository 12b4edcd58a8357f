/*
 * Writes files through a temporary neighbour and a rename, so a reader of the target finds the old
 * content or the new, not a mixture. LoadOrCreateKey builds on this: it reads the key and
 * otherwise stores fresh random bytes before handing them out. EnsurePrivateFolder checks or
 * creates the folder for such files; the writers don't call it, so the folder must exist before
 * them. Errors are thrown with the path, except in ReadWholeFile, which returns false.
 */
#include "cloud/files.h"

#include "cloud/crypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qvcloud {

void WritePrivateFile(const QString& path, const QByteArray& data) {
  const QByteArray target = QFile::encodeName(path);
  // The temporary name lies in the target's folder because rename can't cross file systems. The
  // random part keeps two writers apart, and O_EXCL refuses a name that already exists.
  const QByteArray temp = target + ".tmp-" + RandomBytes(6).toHex();
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + path.toStdString() + ": " + std::strerror(errno));
  qsizetype done = 0;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from done. An interrupted call is
  // repeated; a result of 0 counts as failure, or the loop might not end.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += n;
  }
  // The data is flushed before the rename, so the target's name isn't moved to content still
  // waiting to be written.
  ok = ok && ::fsync(fd) == 0;
  // close stands first in the expression so the descriptor is released even after a failed write.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
    // Saved first because unlink may overwrite errno.
    const int err = errno;
    ::unlink(temp.constData());
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + std::strerror(err));
  }
}

bool ReadWholeFile(const QString& path, QByteArray& data) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  data = f.readAll();
  return true;
}

void EnsurePrivateFolder(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  struct stat st {};
  if (::stat(p.constData(), &st) != 0) {
    // Missing parents get default permissions; the last folder alone is made with 0700. EEXIST is
    // accepted because another process may have created it since the stat, and the checks below
    // then judge that folder.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST))
      throw std::runtime_error("cannot create the folder " + path.toStdString());
    if (::stat(p.constData(), &st) != 0) throw std::runtime_error("cannot create the folder " + path.toStdString());
  }
  if (!S_ISDIR(st.st_mode)) throw std::runtime_error(path.toStdString() + " is not a folder");
  if (st.st_uid != ::geteuid())
    throw std::runtime_error("the data folder " + path.toStdString() + " belongs to another user");
  // The mask keeps the group and other bits: 0750 leaves 050 and is refused, 0700 leaves 0. The
  // mode of an existing folder is reported, not corrected.
  if ((st.st_mode & 077) != 0)
    throw std::runtime_error("the data folder " + path.toStdString() +
                             " is open to other users (it must be mode 0700)");
}

QByteArray LoadOrCreateKey(const QString& path, int bytes) {
  QByteArray key;
  if (ReadWholeFile(path, key)) {
    // A wrong length stops here instead of being replaced, since a new key would not match
    // anything made with the old one.
    if (key.size() != bytes) throw std::runtime_error("the key file " + path.toStdString() + " is damaged");
    return key;
  }
  key = RandomBytes(bytes);
  WritePrivateFile(path, key);
  return key;
}

}  // namespace qvcloud
