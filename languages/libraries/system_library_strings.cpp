// The system library's string routines. Positions are 1-based and lengths count UTF-16 code
// units; the workhorses are the run-time library's string helpers.
#include "languages/libraries/system_library_routines.h"

#include "platform/rtl/strutils.h"

#include <QCollator>
#include <QLocale>
#include <limits>

namespace wssys {

namespace {

// Offers string helpers to scripts: each routine fetches its arguments by position, works on local
// copies and returns the result through the machine. Delete and Insert change a variable, so they
// write the whole new string back into its argument slot and return nothing. Positions and counts
// out of range are clamped or leave the text alone; they raise no error here. The two locale-aware
// comparisons share collators that are kept per thread.
QString Arg(TwsVirtualMachine* m, int i) { return m->GetInputArgAsString(i); }

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The user's locale, compared linguistically (case-sensitively or not).
int LocaleCompare(const QString& a, const QString& b, bool ignoreCase) {
  // Each thread builds its collators on first use and keeps them, which avoids both locking and
  // repeated set-up. A later change of the default locale is therefore not seen by a thread that
  // has already compared.
  thread_local QCollator sensitive = [] {
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  thread_local QCollator insensitive = [] {
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  // The collator promises only the sign of its result, so it is reduced to -1, 0 or 1.
  return Sign((ignoreCase ? insensitive : sensitive).compare(a, b));
}

}  // namespace

// The leading :: selects the run-time library's function and not the wrapper of the same name.
void UpperCase(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::UpperCase(Arg(m, 0))); }
void LowerCase(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::LowerCase(Arg(m, 0))); }
void CompareStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(qint32(::CompareStr(Arg(m, 0), Arg(m, 1)))); }
void CompareText(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(qint32(::CompareText(Arg(m, 0), Arg(m, 1)))); }
void AnsiUpperCase(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Arg(m, 0).toUpper()); }
void AnsiLowerCase(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Arg(m, 0).toLower()); }
void AnsiCompareStr(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(qint32(LocaleCompare(Arg(m, 0), Arg(m, 1), false)));
}
void AnsiCompareText(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(qint32(LocaleCompare(Arg(m, 0), Arg(m, 1), true)));
}
void Trim(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::Trim(Arg(m, 0))); }
void TrimLeft(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::TrimLeft(Arg(m, 0))); }
void TrimRight(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::TrimRight(Arg(m, 0))); }

void IsValidIdent(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(::IsValidIdent(Arg(m, 0)));
}

void Copy(void*, TwsVirtualMachine* m) {
  const QString s = Arg(m, 0);
  qint32 index = m->GetInputArgAsInteger(1);
  // Without a third argument the copy runs to the end of the string.
  const qint32 count = m->InputArgCount() > 2 ? m->GetInputArgAsInteger(2) : std::numeric_limits<qint32>::max();
  if (index < 1) index = 1;
  if (count <= 0 || index > s.size()) {
    m->ReturnOutputArg(QString());
    return;
  }
  // Cuts the count to what is left: position 4 and count 10 in "abcde" give mid(3, 2), which is
  // "de". A start below 1 was moved to 1 without shortening the count.
  m->ReturnOutputArg(s.mid(index - 1, qMin<qint64>(count, s.size() - (index - 1))));
}

void Delete(void*, TwsVirtualMachine* m) {
  QString s = Arg(m, 0);
  const qint32 index = m->GetInputArgAsInteger(1);
  const qint32 count = m->GetInputArgAsInteger(2);
  // Unlike Copy, a start below 1 is not clamped but leaves the string unchanged. Deleting 10 from
  // position 4 of "abcde" removes 2 units and leaves "abc".
  if (index >= 1 && index <= s.size() && count > 0) s.remove(index - 1, qMin<qint64>(count, s.size() - (index - 1)));
  m->SetInputArg(0, s);
  ReturnNothing(m);
}

void Insert(void*, TwsVirtualMachine* m) {
  const QString sub = Arg(m, 0);
  QString dest = Arg(m, 1);
  const qint32 index = m->GetInputArgAsInteger(2);
  // A position outside the string goes to the nearer end. Inside it, inserting "X" into "abc" at 3
  // gives "abXc".
  if (!sub.isEmpty()) {
    if (index <= 1)
      dest.prepend(sub);
    else if (index > dest.size())
      dest.append(sub);
    else
      dest.insert(index - 1, sub);
  }
  m->SetInputArg(1, dest);
  ReturnNothing(m);
}

void Pos(void*, TwsVirtualMachine* m) {
  const QString sub = Arg(m, 0);
  const QString s = Arg(m, 1);
  // Needed because indexOf finds an empty string at 0, which would be reported as position 1.
  if (sub.isEmpty() || s.isEmpty()) {
    m->ReturnOutputArg(qint32(0));
    return;
  }
  // A miss is -1 in Qt, so adding 1 gives 0 for not found and a 1-based position otherwise.
  m->ReturnOutputArg(qint32(s.indexOf(sub) + 1));
}

void Chr(void*, TwsVirtualMachine* m) {
  // Keeps the low 16 bits only: 65601 is 0x10041 and gives "A".
  m->ReturnOutputArg(QString(QChar(char16_t(quint32(m->GetInputArgAsInteger(0)) & 0xFFFF))));
}

}  // namespace wssys
