/*
 * Gathers the class names of the media components and the animation object into one list.
 */
#include "platform/kit/media/mediaclasses.h"

#include "platform/kit/media/animatedimage.h"
#include "platform/kit/media/mediaplayer.h"

QStringList RegisterKitMediaClasses() {
  // The StaticClass() calls also make the program refer to these classes, which links them in.
  return {TSkAnimatedImage::StaticClass()->Name(), TSkAnimatedImageAnimation::StaticClass()->Name(),
          TMediaPlayer::StaticClass()->Name()};
}
