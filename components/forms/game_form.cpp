#include "components/forms/game_form.h"
#include "platform/kit/media/mediaplayer.h"

#include "components/forms/asset_download.h"
#include "components/forms/stand_ins.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/animation.h"
#include "platform/ui/edits.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/shapes.h"
#include "scriptapi/forms/form_members.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QDir>
#include <QFileInfo>

TqvGameForm::TqvGameForm(TComponent* AOwner) : TFrmQuorvelBasisForm(AOwner) {}

TqvGameForm::~TqvGameForm() {
  FAnimationList.reset();
  FAnimationsPool.reset();
  FRegisteredSounds.reset();
}

void TqvGameForm::InitializeForm() {
  TFrmQuorvelBasisForm::InitializeForm();
  FAnimationWidth = 75;
  FAnimationHeight = 75;
  SetSoundIsActive(true);
  FAnimationList = std::make_unique<TStringList>();
  FAnimationsPool = std::make_unique<TStringList>();
  FRegisteredSounds = std::make_unique<TStringList>();
  qvAnimate = Add<TqvRectangle>("qvAnimate", nullptr);
  qvAnimate->SetBounds(0, 44, 75, 75);
  qvAnimate->SetVisible(false);
  qvAnimateBitmap = Add<TBitmapListAnimation>("qvAnimateBitmap", nullptr);
  qvAnimateBitmap->SetAnimationCount(9);
  qvAnimateBitmap->SetAnimationRowCount(3);
  qvAnimateBitmap->SetDuration(0.2f);
  qvAnimateBitmap->SetPropertyName(QStringLiteral("Fill.Bitmap.Bitmap"));
  MemBufferA = Add<TMemo>("MemBufferA", nullptr);
  MemBufferA->SetVisible(false);
  MemImage = Add<TMemo>("MemImage", nullptr);
  MemImage->SetVisible(false);
}

void TqvGameForm::SetSoundIsActive(bool v) {
  FSoundIsActive = v;
  SetTag(v ? 1 : 0);
}

QString TqvGameForm::FilesFolder() {
  return TQvFormMembers::ProjectFilesFolder ? TQvFormMembers::ProjectFilesFolder() : QString();
}

quint32 TqvGameForm::SoundHash(const QString& text) {
  quint32 h = 0;
  for (QChar c : text) h = ((h << 5) | (h >> 27)) ^ c.unicode();
  return h;
}

QString TqvGameForm::SoundFileName(const QString& url) {
  const QString t = url.trimmed();
  return QStringLiteral("QvGameSound_") + QStringLiteral("%1").arg(SoundHash(t), 8, 16, QLatin1Char('0')).toUpper() +
         QvAssetDownload::Extension(QvAssetDownload::SafeFileName(t));
}

void TqvGameForm::AddGameAssetFromUrl(const QString& AssetFilenameURL) {
  const QString url = AssetFilenameURL.trimmed();
  if (url.isEmpty()) return;
  const QString name = QvAssetDownload::SafeFileName(url);
  if (name.isEmpty()) return;  // no safe name: unresolved, nothing written
  FAnimationList->SetValues(name, url);
  (void)ResolveAnimationAsset(name);
}

QString TqvGameForm::ResolveAnimationAsset(const QString& assetName) {
  const QString name = assetName.trimmed();
  if (name.isEmpty()) return QString();
  QString url;
  if (QvAssetDownload::IsUrl(name)) {
    url = name;
  } else {
    url = FAnimationList->Values(name);
    if (url.isEmpty()) return QFileInfo::exists(name) ? name : QString();
  }
  const QString file = QvAssetDownload::SafeFileName(url);
  const QString folder = FilesFolder();
  if (file.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)) return QString();
  const QString target = QDir(folder).filePath(file);
  return QvAssetDownload::DownloadToFile(url, target) ? target : QString();
}

qint32 TqvGameForm::RegisterSound(const QString& SoundFilename) {
  const QString t = SoundFilename.trimmed();
  if (t.isEmpty()) return -1;
  QString path;
  if (!QvAssetDownload::IsUrl(t)) {
    if (QFileInfo::exists(t)) path = t;
  } else if (!QvAssetDownload::SafeFileName(t).isEmpty()) {
    const QString folder = FilesFolder();
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
      const QString target = QDir(folder).filePath(SoundFileName(t));
      if (QvAssetDownload::DownloadToFile(t, target)) path = target;
    }
  }
  if (path.isEmpty()) return -1;
  return FRegisteredSounds->Add(path);
}

void TqvGameForm::PlayGameSound(qint32 Index) {
  if (!FSoundIsActive || Index < 0 || Index >= FRegisteredSounds->Count()) return;
  const QString path = FRegisteredSounds->Strings(Index);
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  if (!FSoundPlayer) FSoundPlayer = Add<TMediaPlayer>("", nullptr);
  FSoundPlayer->Stop();
  FSoundPlayer->SetFileName(path);
  FSoundPlayer->SetCurrentTime(0);
  FSoundPlayer->Play();
}

TRectangle* TqvGameForm::GetPoolObj(TStringList* Pool) {
  if (Pool)
    for (int i = 0; i < Pool->Count(); ++i)
      if (auto* r = dynamic_cast<TRectangle*>(static_cast<TObject*>(Pool->Objects(i))); r && !r->Visible()) return r;
  auto* r = new TqvRectangle(this);
  r->SetParent(this);
  r->SetWidth(float(FAnimationWidth));
  r->SetHeight(float(FAnimationHeight));
  if (Pool) Pool->AddObject(QString(), static_cast<TObject*>(r));
  return r;
}

void TqvGameForm::PauseAllAnimations(bool Value) {
  if (qvAnimateBitmap) qvAnimateBitmap->SetEnabled(!Value);
}

TRectangle* TqvGameForm::CallGameAnimation(float X, float Y, float Angle) {
  if (!qvAnimateBitmap) throw EInvalidOperation(QString::fromLatin1(kMissingTemplate));
  TRectangle* r = GetPoolObj(FAnimationsPool.get());
  r->SetRotationAngle(Angle - 90);
  r->Stroke()->SetKind(TBrushKind::None);
  r->Fill()->SetKind(TBrushKind::Bitmap);
  r->Fill()->Bitmap()->SetWrapMode(TWrapMode::Tile);
  auto* anim = dynamic_cast<TBitmapListAnimation*>(r->TagObject());
  if (!anim) {
    anim = new TBitmapListAnimation(r);
    anim->SetAnimationBitmap(qvAnimateBitmap->AnimationBitmap());
    anim->SetAnimationCount(qvAnimateBitmap->AnimationCount());
    anim->SetAnimationRowCount(qvAnimateBitmap->AnimationRowCount());
    anim->SetDuration(qvAnimateBitmap->Duration());
    anim->SetPropertyName(qvAnimateBitmap->PropertyName());
    anim->SetTrigger(QStringLiteral("IsVisible=true"));
    anim->SetParent(r);
    anim->OnFinish = TNotifyEvent::Make(r, [](void* d, TObject*) { static_cast<TRectangle*>(d)->SetVisible(false); });
    r->SetTagObject(anim);
  }
  r->SetBounds(X - r->Width() / 2, Y - r->Height() / 2, r->Width(), r->Height());
  r->SetVisible(true);
  anim->Start();
  return r;
}

void TqvGameForm::qvAnimation(float X, float Y, float Angle, const QString& AnimationFileName) {
  if (!qvAnimateBitmap) throw EInvalidOperation(QString::fromLatin1(kMissingTemplate));
  const QString file = ResolveAnimationAsset(AnimationFileName);
  if (!file.isEmpty()) {
    try {
      qvAnimateBitmap->AnimationBitmap()->LoadFromFile(file);
    } catch (const Exception&) {
      // An unreadable sheet leaves the template's picture.
    }
  }
  TRectangle* r = CallGameAnimation(X, Y, Angle);
  r->SetTagString(AnimationFileName);
}

void TqvGameForm::qvBuildShader(qint32, const QString&) {
  static bool logged = false;
  if (logged) return;
  logged = true;
  GScriptLogHook.Invoke(QStringLiteral("qvBuildShader: runtime shaders are not available on this platform."));
}

QV_CLASS(TqvGameForm, TFrmQuorvelBasisForm)
  .Factory([](TObject* owner) -> TObject* { return TFrmQuorvelBasisForm::CreateNewOf<TqvGameForm>(AsComponentOwner(owner)); })
  .Property("SoundIsActive", &TqvGameForm::SoundIsActive, &TqvGameForm::SetSoundIsActive).Published()
  .Property("AnimationWidth", &TqvGameForm::AnimationWidth, &TqvGameForm::SetAnimationWidth).Published()
  .Property("AnimationHeight", &TqvGameForm::AnimationHeight, &TqvGameForm::SetAnimationHeight).Published()
  .Method("AddGameAssetFromUrl", &TqvGameForm::AddGameAssetFromUrl).Params({"AssetFilenameURL"})
  .Method("RegisterSound", &TqvGameForm::RegisterSound).Params({"SoundFilename"})
  .Method("PlayGameSound", &TqvGameForm::PlayGameSound).Params({"Index"})
  .Method("PauseAllAnimations", &TqvGameForm::PauseAllAnimations).Params({"Value"})
  .Method("CallGameAnimation", &TqvGameForm::CallGameAnimation).Params({"X", "Y", "Angle"})
  .Method("qvAnimation", &TqvGameForm::qvAnimation).Params({"X", "Y", "Angle", "AnimationFileName"})
  .Method("ActiveAnimation", &TqvGameForm::ActiveAnimation)
  .Method("qvBuildShader", &TqvGameForm::qvBuildShader).Params({"BuildID", "ASourceCode"})
QV_END_CLASS
