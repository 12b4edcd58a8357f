// The system library's arithmetic. Real arguments are read as doubles and real results are
// doubles; floating-point conditions follow the script's floating-point environment (an
// unmasked condition raises, a masked one gives NaN or an infinity).
#include "languages/libraries/system_library.h"
#include "languages/libraries/system_library_routines.h"

#include "languages/libraries/math_functions.h"
#include "platform/rtl/fpenv.h"

#include <cmath>
#include <limits>

namespace wssys {

namespace {

double Real(TwsVirtualMachine* m, int i) { return m->GetInputArgAsFloat(i); }

// An integral double as a 64-bit integer; outside the range the invalid-operation condition
// (the most negative value when it is masked).
qint64 ToInt64(double integral) {
  constexpr double kTwo63 = 9223372036854775808.0;
  if (!(integral >= -kTwo63 && integral < kTwo63)) {
    FpSignal(exInvalidOp, 0);
    return std::numeric_limits<qint64>::min();
  }
  return qint64(integral);
}

}  // namespace

void Round(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(ToInt64(FpRoundByMode(Real(m, 0)))); }
void Trunc(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(ToInt64(std::trunc(Real(m, 0)))); }
void Int(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(std::trunc(Real(m, 0))); }

void Frac(void*, TwsVirtualMachine* m) {
  const double x = Real(m, 0);
  m->ReturnOutputArg(wsmath::Checked(x - std::trunc(x), x));
}

void Abs(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(std::fabs(Real(m, 0))); }

void Sqr(void*, TwsVirtualMachine* m) {
  const double x = Real(m, 0);
  m->ReturnOutputArg(wsmath::Checked(x * x, x));
}

void Sqrt(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(wsmath::Sqrt(Real(m, 0))); }

void Sin(void*, TwsVirtualMachine* m) {
  const double x = Real(m, 0);
  m->ReturnOutputArg(wsmath::Checked(std::sin(x), x));
}

void Cos(void*, TwsVirtualMachine* m) {
  const double x = Real(m, 0);
  m->ReturnOutputArg(wsmath::Checked(std::cos(x), x));
}

void ArcTan(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(std::atan(Real(m, 0))); }
void Exp(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(wsmath::Exp(Real(m, 0))); }
void Ln(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(wsmath::Ln(Real(m, 0))); }
void Odd(void*, TwsVirtualMachine* m) { m->ReturnOutputArg((m->GetInputArgAsInteger(0) & 1) != 0); }

void Random(void*, TwsVirtualMachine* m) {
  const quint32 r = wsSystemRandom32();
  if (m->InputArgCount() == 0) {
    m->ReturnOutputArg(double(r) * (1.0 / 4294967296.0));
    return;
  }
  const quint32 range = quint32(m->GetInputArgAsInteger(0));
  m->ReturnOutputArg(qint32(quint32((quint64(r) * range) >> 32)));
}

}  // namespace wssys
