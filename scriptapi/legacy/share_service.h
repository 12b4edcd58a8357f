#pragma once
// TqvShareService: what older scripts share. There is no share sheet on the desktop: Share
// puts the texts on the clipboard and opens the last file's folder through the desktop's
// opener; nothing runs a command line. Texts and images are written to temporary files that the service deletes when it is
// freed.

#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/ui/control.h"

#include <QStringList>

class TBitmap;

class TqvShareService : public TPersistent {
  QV_OBJECT(TqvShareService)
  TqvShareService() = default;
  ~TqvShareService() override;

  QString AssetsRootPath() const { return FAssetsRootPath; }
  void SetAssetsRootPath(const QString& v) { FAssetsRootPath = v; }
  TControl* ShareControl() const { return FShareControl.Get(); }
  void SetShareControl(TControl* v) { FShareControl = TWeakRef<TControl>(v); }

  void AddFile(const QString& fileName);
  void AddImage(TBitmap* image);
  void AddText(const QString& text);
  void Clear();
  void Share();
  void ShareText(const QString& text);
  void ShareFile(const QString& filePath, const QString& mime);

  // What is queued, for tests: "file:<path>" and "text:<text>" items in order.
  QStringList Items() const { return FItems; }
  QString LastFilePath() const { return FLastFilePath; }
  QStringList TemporaryFiles() const { return FTempFiles; }

private:
  QString NewTempFile(const QString& extension) const;
  QString FAssetsRootPath;
  TWeakRef<TControl> FShareControl;
  QStringList FItems;
  QString FLastFilePath;
  QStringList FTempFiles;
};
