#pragma once
// TqvGameForm: the script form for small games. Assets named by URL are downloaded once into
// the project files folder; registered sounds are numbered and played through one media
// player; sprite-sheet animations are drawn by a pool of reusable rectangles; five keyboard
// flags are kept for scripts. Runtime shaders are not available on this platform.

#include "components/forms/basis_form.h"
#include "platform/rtl/stringlist.h"

#include <memory>

class TBitmapListAnimation;
class TMediaPlayer;
class TMemo;
class TRectangle;
class TqvRectangle;

class TqvGameForm : public TFrmQuorvelBasisForm {
  QV_OBJECT(TqvGameForm)
  explicit TqvGameForm(TComponent* AOwner = nullptr);
  ~TqvGameForm() override;

  static constexpr const char* kMissingTemplate = "qvAnimateBitmap is missing.";

  void AddGameAssetFromUrl(const QString& AssetFilenameURL);
  qint32 RegisterSound(const QString& SoundFilename);
  void PlayGameSound(qint32 Index);
  TRectangle* GetPoolObj(TStringList* Pool);
  void PauseAllAnimations(bool Value);
  TRectangle* CallGameAnimation(float X, float Y, float Angle);
  void qvAnimation(float X, float Y, float Angle, const QString& AnimationFileName);
  TBitmapListAnimation* ActiveAnimation() const { return qvAnimateBitmap; }
  void qvBuildShader(qint32 BuildID, const QString& ASourceCode);

  bool SoundIsActive() const { return FSoundIsActive; }
  void SetSoundIsActive(bool v);
  qint32 AnimationWidth() const { return FAnimationWidth; }
  void SetAnimationWidth(qint32 v) { FAnimationWidth = v; }
  qint32 AnimationHeight() const { return FAnimationHeight; }
  void SetAnimationHeight(qint32 v) { FAnimationHeight = v; }
  // The shader slots stay empty here.
  void* FormShaderBuild1() const { return nullptr; }
  void* FormShaderBuild2() const { return nullptr; }

  TStringList* AnimationList() const { return FAnimationList.get(); }
  TStringList* AnimationsPool() const { return FAnimationsPool.get(); }
  TStringList* RegisteredSounds() const { return FRegisteredSounds.get(); }
  TMediaPlayer* SoundPlayer() const { return FSoundPlayer; }

  // "QvGameSound_" + the hash of the URL + its extension.
  static QString SoundFileName(const QString& url);
  // Rotate left by 5, XOR with each UTF-16 code unit, from 0.
  static quint32 SoundHash(const QString& text);
  // The project files folder downloads go to (empty: none known).
  static QString FilesFolder();

  bool FIsVKLeftPressing = false, FIsVKRightPressing = false, FIsVKSpacePressing = false, FIsVKUpPressing = false,
       FIsVKDownPressing = false;
  TqvRectangle* qvAnimate = nullptr;
  TBitmapListAnimation* qvAnimateBitmap = nullptr;
  TMemo* MemBufferA = nullptr;
  TMemo* MemImage = nullptr;

protected:
  void InitializeForm() override;

private:
  QString ResolveAnimationAsset(const QString& name);
  std::unique_ptr<TStringList> FAnimationList, FAnimationsPool, FRegisteredSounds;
  bool FSoundIsActive = false;
  qint32 FAnimationWidth = 75, FAnimationHeight = 75;
  TMediaPlayer* FSoundPlayer = nullptr;
};
