/*
 * Registers the service object classes for reflection; only the panel object has members, eleven
 * published properties that read as fixed field numbers.
 */
#include "scriptapi/globals/service_objects.h"

QV_CLASS(TQuorvelOS, TPersistent)
QV_END_CLASS
QV_CLASS(TQvInAppBrowser, TPersistent)
QV_END_CLASS
QV_CLASS(TqvComponentSetup, TPersistent)
QV_END_CLASS

namespace {

// The getter ignores its object and returns the template argument, so qvText3 reads 4 on every
// instance.
template <int N>
int Field(const TQvProLVPanelObject&) {
  return N;
}

} // namespace

QV_CLASS(TQvProLVPanelObject, TPersistent)
  .Property("qvCaption", &Field<0>).Published()
  .Property("qvText", &Field<1>).Published()
  .Property("qvText1", &Field<2>).Published()
  .Property("qvText2", &Field<3>).Published()
  .Property("qvText3", &Field<4>).Published()
  .Property("qvText4", &Field<5>).Published()
  .Property("qvText5", &Field<6>).Published()
  .Property("qvText6", &Field<7>).Published()
  .Property("qvImage1", &Field<8>).Published()
  .Property("qvImage2", &Field<9>).Published()
  .Property("qvRecord_GUID", &Field<10>).Published()
QV_END_CLASS
