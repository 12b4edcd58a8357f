#include "platform/kit/kitclasses.h"

#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kithtmltext.h"
#include "platform/kit/kitradiogroup.h"
#include "platform/typeinfo/classinfo.h"

#ifdef QV_HAVE_QV_KIT_QR
#include "platform/kit/qr/qrclasses.h"
#endif
#ifdef QV_HAVE_QV_KIT_CHART
#include "platform/kit/chart/chartclasses.h"
#endif
#ifdef QV_HAVE_QV_KIT_MEDIA
#include "platform/kit/media/mediaclasses.h"
#endif
#ifdef QV_HAVE_QV_KIT_WEB
#include "platform/kit/web/webclasses.h"
#endif

QStringList QvRegisterKitClasses() {
  const TClassInfo* classes[] = {
      TKitButton::StaticClass(),          TKitWaitingIndicator::StaticClass(), TKitEdit::StaticClass(),
      TKitMemo::StaticClass(),            TKitRadioGroupTitle::StaticClass(),  TKitRadioGroup::StaticClass(),
      TKitHTMLText::StaticClass(),
  };
  QStringList names;
  for (const TClassInfo* c : classes) names << c->Name();
#ifdef QV_HAVE_QV_KIT_QR
  names << RegisterKitQrClasses();
#endif
#ifdef QV_HAVE_QV_KIT_CHART
  names << RegisterKitChartClasses();
#endif
#ifdef QV_HAVE_QV_KIT_MEDIA
  names << RegisterKitMediaClasses();
#endif
#ifdef QV_HAVE_QV_KIT_WEB
  names << RegisterKitWebClasses();
#endif
  return names;
}
