/*
 * Publishes groups of host classes to a scripter from their type information, then adds by hand
 * what that does not supply: the SourceValue property, the event constants, the address-opening
 * class methods and the Console object. The script-side accessors read the current object and
 * arguments from the virtual machine and give their result back through it. Address text is built
 * by the two Qv functions and handed to the shell by one helper that turns failure into an
 * exception. Each RegisterTo works on the scripter it is given, while the Kit classes are set up
 * once for the process.
 */
#include "scriptapi/legacy/legacy_registries.h"

#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/kit/kitclasses.h"
#include "platform/os/shellopen.h"
#include "platform/rtl/exceptions.h"
#include "scriptapi/globals/service_objects.h"
#include "scriptapi/legacy/legacy_services.h"
#include "scriptapi/legacy/printer_services.h"
#include "scriptapi/legacy/share_service.h"
#include "services/legacy/core/basis_control.h"
#include "scriptapi/legacy/legacy_streams.h"
#include "scriptapi/legacy/legacy_value.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/legacy/python/python_engine.h"

#include <QUrl>

namespace {

using M = TwsVirtualMachine;

TwsClass* ByRtti(TwsCustomScripter& s, const TClassInfo* cls) {
  return s.DefineClassByRTTI(cls, QString(), kDefaultVisibilityFilter, false, roInclude);
}

// ---- step 8 ----

constexpr const char* kBasisEvents[] = {
    "tbeOnClick",          "tbeOnEnter",           "tbeOnExit",
    "tbeOnItemClick",      "tbeOnChange",          "tbeOnChangeTracking",
    "tbeOnGetQRCode",      "tbeOnTimer",           "tbeOnFormResize",
    "tbeOnFormActivate",   "tbeOnFormClose",       "tbeOnFormCloseQuery",
    "tbeOnFormDeactivate", "tbeOnFormHide",        "tbeOnFormShow",
    "tbeOnFormKeyDown",    "tbeOnFormKeyUp",       "tbeOnFormBackground",
    "tbeOnFormTerminate",  "tbeOnMotionSensorChoosing", "tbeOnMotionSensorStateChanged",
    "tbeOnMQTTStatusChanged", "tbeOnMQTTPublishReceived", "tbeOnVirtualKeyboardShown",
    "tbeOnVirtualKeyboardHidden", "tbeOnGridCellClick", "tbeOnGesture",
    "tbeOnMouseDown",      "tbeOnMouseMove",       "tbeOnMouseUp",
    "tbeOnProGridCellClick", "tbeOnProGridCellDblClick", "tbeOnMQTTClientConnected",
    "tbeOnMQTTClientDisconnected", "tbeOnMQTTClientMessage", "tbeOnProWebBrowserBeforeNavigate",
    "tbeOnProWebBrowserNavigateComplete", "tbeOnTap", "tbeOnKeyUp",
    "tbeOnKeyDown"};
// A name's position in the array is the value its constant gets, so inserting or reordering names
// shifts the values scripts see. The assertion catches a changed count but not a changed order.
static_assert(std::size(kBasisEvents) == kBasisEventCount);

// The cast gives null both for no current object and for an object of another class, so the two
// accessors below need just one test.
TqvValue* CurrentValue(M* m) { return dynamic_cast<TqvValue*>(static_cast<TObject*>(m->CurrentObject())); }

// An empty box takes the object path too, so scripts get the variant form of its AsObject result
// rather than of AsVariant. Without a box the property reads as Null.
void SourceValueGet(M* m) {
  TqvValue* v = CurrentValue(m);
  if (!v) return m->ReturnOutputArg(Variant::Null());
  if (v->IsEmpty() || v->HoldsObject()) return m->ReturnOutputArg(HostObjectToVar(v->AsObject()));
  m->ReturnOutputArg(v->AsVariant());
}

// Without a box the assignment is dropped silently, matching the getter, which does not raise
// either.
void SourceValueSet(M* m) {
  if (TqvValue* v = CurrentValue(m)) v->SetVariant(m->GetInputArg(0));
}

// ---- step 10 ----

constexpr const char* kKitClasses[] = {"TKitPageControl", "TKitPageControlPages", "TKitMemo",
                                       "TKitRadioGroupTitle", "TKitChartSeries", "TKitChartSerie"};

// ---- step 11 ----

QString Encoded(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// The shell reports failure by its return value and a text; raising here lets the script see that
// text as an exception.
void OpenAddress(const QString& address) {
  QString error;
  if (!ShellOpen::Open(address, &error)) throw EInvalidOperation(error);
}

// Blank input returns quietly, but text without a scheme, such as a bare host name, yields an
// empty scheme and raises. The list decides what a script may hand to the shell, so a file:
// address is refused.
void OpenURL(M* m) {
  const QString url = m->GetInputArgAsString(0).trimmed();
  if (url.isEmpty()) return;
  static const QStringList kSchemes = {"http", "https", "mailto", "tel", "sms"};
  const QString scheme = QUrl(url).scheme().toLower();
  if (!kSchemes.contains(scheme))
    throw EArgumentException(QStringLiteral("OpenURL: yalnızca http, https, mailto, tel ve sms adresleri açılabilir."));
  OpenAddress(url);
}

// These routines skip the scheme list in OpenURL because each address they build starts with a
// fixed scheme.
void OpenSMS(M* m) { OpenAddress(QvSmsAddress(m->GetInputArgAsString(0), m->GetInputArgAsString(1))); }
void Dial(M* m) { OpenAddress(QStringLiteral("tel:") + m->GetInputArgAsString(0)); }
void OpenEmail(M* m) {
  OpenAddress(QvEmailAddress(m->GetInputArgAsString(0), m->GetInputArgAsString(1), m->GetInputArgAsString(2)));
}

// The object goes into the system library when the scripter has one, else into its internal class,
// so the name is published in both cases.
void AddSystemObject(TwsCustomScripter& s, const QString& name, TObject* obj) {
  TwsClass* target = s.SystemLibrary() ? s.SystemLibrary() : s.InternalClass();
  target->AddObject(name, obj, wsHostClassOf(obj->ClassType()));
  (void)HostObjectToVar(obj);  // recorded as live with its class
}

}  // namespace

// An empty body leaves out the query part. For example, number 123 with body "a b" gives
// sms:123?body=a%20b.
QString QvSmsAddress(const QString& phoneNumber, const QString& body) {
  QString address = QStringLiteral("sms:") + phoneNumber;
  if (!body.isEmpty()) address += QStringLiteral("?body=") + Encoded(body);
  return address;
}

// The three texts must go through one arg call. It fills the markers in a single pass, whereas
// chained calls could take the %20 of an encoded space in the subject for another marker. Empty
// subject or body still leaves its field in the address, with nothing after the equals sign.
QString QvEmailAddress(const QString& recipient, const QString& subject, const QString& body) {
  return QStringLiteral("mailto:%1?subject=%2&body=%3").arg(recipient, Encoded(subject), Encoded(body));
}

// The classes have to be published first, since the lookup of TPythonEngine by name works on what
// the loop defined. If the class or its method is not found, the hint is left alone.
void TQvLegacyInfrastructureRegistry::RegisterTo(TwsCustomScripter& s) {
  for (const TClassInfo* cls : {TBasisControl::StaticClass(), TPythonEngine::StaticClass(),
                                TqvPythonEngine::StaticClass(), TqvShareService::StaticClass(),
                                TqvValue::StaticClass()})
    ByRtti(s, cls);
  // The Python runner sits below the script API and cannot name the script string-list class;
  // its ExecStrings takes one, so the script sees that type.
  if (TwsClass* python = s.ClassByName(QStringLiteral("TPythonEngine")))
    if (TwsMethod* exec = python->Methods().MethodByName(QStringLiteral("ExecStrings")))
      exec->UpdateParameterHints(QStringLiteral("AStrings: TStrings"));
  TwsClass* value = s.DefineClass(TqvValue::StaticClass());
  // SourceValue is defined by hand because its type varies with the content: the getter returns an
  // object or a plain value, and the setter takes any variant.
  value->SetProp(QStringLiteral("SourceValue"), tkVariant, QvProc<&SourceValueGet>(), QvProc<&SourceValueSet>());
  // The index becomes the constant's value, so tbeOnClick is 0 and tbeOnEnter is 1.
  for (int i = 0; i < int(std::size(kBasisEvents)); ++i) s.AddConstant(QLatin1String(kBasisEvents[i]), Variant(qint32(i)));
}

QStringList TQvLegacyInfrastructureRegistry::BasisEventNames() {
  QStringList out;
  for (const char* n : kBasisEvents) out << QLatin1String(n);
  return out;
}

void TQvLegacyKitRegistry::RegisterTo(TwsCustomScripter& s) {
  // The static initialiser runs the Kit registration on the first call only, however many
  // scripters are prepared. It must come before the GetClass lookups below, which find classes by
  // name.
  static const bool kitLinked = (QvRegisterKitClasses(), true);
  (void)kitLinked;
  // Names that GetClass does not know are skipped without an error; MissingClasses reports them.
  for (const char* name : kKitClasses)
    if (const TClassInfo* cls = GetClass(QLatin1String(name))) ByRtti(s, cls);
}

QStringList TQvLegacyKitRegistry::MissingClasses() {
  QvRegisterKitClasses();
  QStringList out;
  for (const char* name : kKitClasses)
    if (!GetClass(QLatin1String(name))) out << QLatin1String(name);
  return out;
}

void TQvLegacySystemRegistry::RegisterTo(TwsCustomScripter& s) {
  TwsClass* os = nullptr;
  // TqvUnit belongs to the service library's core objects; it is found by name.
  const TClassInfo* unit = GetClass(QStringLiteral("TqvUnit"));
  for (const TClassInfo* cls :
       {TQvUtils::StaticClass(), TQvMath::StaticClass(), unit, TQVMemoryStream::StaticClass(),
        TQVFileStream::StaticClass(), TqvPrinterServices::StaticClass(), TqvConsole::StaticClass(),
        TqvDeviceManager::StaticClass(), TqvGameEngine::StaticClass(), TqvAlphaColor::StaticClass(),
        TqvComponentSetup::StaticClass(), TQuorvelOS::StaticClass()}) {
    // The lookup by name above may give null for TqvUnit; the other entries come straight from
    // their classes.
    if (!cls) continue;
    TwsClass* c = ByRtti(s, cls);
    // Kept because the routines below are attached to this class; def dereferences it, so
    // TQuorvelOS must stay in the list.
    if (cls == TQuorvelOS::StaticClass()) os = c;
  }
  auto def = [&](const char* name, int argc, TMachineProc proc, const char* hint) {
    // The argument count must agree with the parameters named in the hint and with the indexes the
    // handler reads. tkNone marks a routine without a result.
    os->DefineMethod(QLatin1String(name), argc, tkNone, nullptr, proc, true, argc, QLatin1String(hint));
  };
  def("OpenURL", 1, QvProc<&OpenURL>(), "AUrl:String");
  def("OpenSMS", 2, QvProc<&OpenSMS>(), "APhoneNumber:String; ABody:String");
  def("Dial", 1, QvProc<&Dial>(), "APhoneNumber:String");
  def("OpenEmail", 3, QvProc<&OpenEmail>(), "ARecipient:String; ASubject:String; ABody:String");
  // The console has to exist before the scripter is prepared, otherwise this scripter gets no
  // Console name.
  if (TqvConsole* console = QvLegacyConsole()) AddSystemObject(s, QStringLiteral("Console"), console);
}
