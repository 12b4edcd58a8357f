/*
 * Adds the script method ImageChooser to the member catalog and passes its two arguments to the
 * image picker. Both are checked before the picker starts, so a wrong type raises
 * EArgumentException with nothing opened.
 */
#include "services/legacy/image_chooser_member.h"

#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/device/imagepicker/image_picker.h"

namespace {

void ImageChooserProc(TwsVirtualMachine* m) {
  TObject* sender = TQuorvelRttiBridge::InputObject(m, 0);
  TObject* viewer = TQuorvelRttiBridge::InputObject(m, 1);
  // The cast gives null for nil and for a foreign class alike; the checks below compare with the
  // uncast pointer to tell them apart.
  auto* form = dynamic_cast<TForm*>(sender);
  auto* image = dynamic_cast<TImage*>(viewer);
  // Nil arguments get the picker's own texts; objects of another class are refused here.
  if (sender && !form) throw EArgumentException(QStringLiteral("ImageChooser: ilk parametre TForm olmalıdır."));
  if (viewer && !image) throw EArgumentException(QStringLiteral("ImageChooser: ikinci parametre TImage olmalıdır."));
  StartImageChooser(form, image);
}

}  // namespace

void QvAddImageChooserMember(TQvMemberCatalog& c) {
  c.AddMethod(QStringLiteral("ImageChooser"), 2, tkNone, QvProc<&ImageChooserProc>(),
              QStringLiteral("Sender:TForm; ImageViewer:TQvImage"));
}
