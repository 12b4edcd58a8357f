// The system library's date and time routines. A date-time is a double: days since
// 30 December 1899 with the time of day as the fraction.
#include "languages/libraries/system_library_routines.h"

#include "platform/rtl/datetime.h"

namespace wssys {

namespace {

double DateArg(TwsVirtualMachine* m, int i) { return m->GetInputArgAsDateTime(i); }
// Date parts go back as unsigned 16-bit values.
Variant Part(int v) { return Variant(quint16(v)); }

}  // namespace

// The arguments are read into locals in script order, year, month, day, so argument positions are
// fixed here and not by C++ evaluation order.
void EncodeDate(void*, TwsVirtualMachine* m) {
  const qint32 y = m->GetInputArgAsInteger(0);
  const qint32 mo = m->GetInputArgAsInteger(1);
  const qint32 d = m->GetInputArgAsInteger(2);
  m->ReturnOutputArg(::EncodeDate(y, mo, d));
}

void EncodeTime(void*, TwsVirtualMachine* m) {
  const qint32 h = m->GetInputArgAsInteger(0);
  const qint32 n = m->GetInputArgAsInteger(1);
  const qint32 s = m->GetInputArgAsInteger(2);
  const qint32 ms = m->GetInputArgAsInteger(3);
  m->ReturnOutputArg(::EncodeTime(h, n, s, ms));
}

// Decodes into locals first and writes the variables afterwards, so a raising argument read or
// decode leaves the script's variables untouched. A value of 1.75 is 31 December 1899 and gives
// 1899, 12 and 31.
void DecodeDate(void*, TwsVirtualMachine* m) {
  int y = 0, mo = 0, d = 0;
  ::DecodeDate(DateArg(m, 0), y, mo, d);
  // Positions 1 to 3 are variable parameters, so the routine's ByRefMask needs bits 1 to 3, which
  // is 14.
  m->SetInputArg(1, Part(y));
  m->SetInputArg(2, Part(mo));
  m->SetInputArg(3, Part(d));
  ReturnNothing(m);
}

// Works like DecodeDate on the fraction of the value: 1.75 gives 18, 0, 0 and 0. Four parts are
// written back, so the mask covers bits 1 to 4, which is 30.
void DecodeTime(void*, TwsVirtualMachine* m) {
  int h = 0, n = 0, s = 0, ms = 0;
  ::DecodeTime(DateArg(m, 0), h, n, s, ms);
  m->SetInputArg(1, Part(h));
  m->SetInputArg(2, Part(n));
  m->SetInputArg(3, Part(s));
  m->SetInputArg(4, Part(ms));
  ReturnNothing(m);
}

void DayOfWeek(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(qint32(::DayOfWeek(DateArg(m, 0)))); }
void Date(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::Date()); }
void Time(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::Time()); }
void Now(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::Now()); }

// The month count is read as a signed integer, so scripts can pass a negative one.
void IncMonth(void*, TwsVirtualMachine* m) {
  const double v = DateArg(m, 0);
  m->ReturnOutputArg(::IncMonth(v, m->GetInputArgAsInteger(1)));
}

// Takes a year number, not a date-time: a date passed here would have its day count read as a
// year.
void IsLeapYear(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::IsLeapYear(m->GetInputArgAsInteger(0))); }
void DateToStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::DateToStr(DateArg(m, 0))); }
void TimeToStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::TimeToStr(DateArg(m, 0))); }
void DateTimeToStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::DateTimeToStr(DateArg(m, 0))); }
void StrToDate(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::StrToDate(m->GetInputArgAsString(0))); }
void StrToTime(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::StrToTime(m->GetInputArgAsString(0))); }
void StrToDateTime(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(::StrToDateTime(m->GetInputArgAsString(0)));
}

// The picture comes first and the value second, the same order as in FormatFloat.
void FormatDateTime(void*, TwsVirtualMachine* m) {
  const QString fmt = m->GetInputArgAsString(0);
  m->ReturnOutputArg(::FormatDateTime(fmt, DateArg(m, 1)));
}

}  // namespace wssys
