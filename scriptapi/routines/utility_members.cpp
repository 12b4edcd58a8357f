// The utility routines ("Quorvel…", "qv…") and their global-object twins, and the
// scrambler routines.
#include "scriptapi/routines/member_support.h"

#include "components/legacy/stream_objects.h"
#include "platform/os/clipboard.h"
#include "platform/os/paths.h"
#include "platform/rtl/encoding.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogservice.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/routines/colours.h"
#include "scriptapi/routines/date_diff.h"
#include "scriptapi/routines/folders.h"
#include "scriptapi/routines/json_path.h"
#include "scriptapi/routines/scrambler.h"
#include "scriptapi/routines/shell_exec.h"
#include "scriptapi/routines/url_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace qv_routines;

namespace {

// Argument indexes start at 0 and follow the order of the parameter text given at registration
// below.
QString Str(TwsVirtualMachine* m, int i) { return m->GetInputArgAsString(i); }

// Returns a number from the first argument up to, but not including, the second. Arguments 1 and 5
// give 1 to 4. Reversed bounds count down from the first: 5 and 1 give a range of -4, so r is 0 to
// -3 and the result 5 to 2. Equal bounds skip both branches and return that bound.
void Random(TwsVirtualMachine* m) {
  const qint32 lo = m->GetInputArgAsInteger(0), hi = m->GetInputArgAsInteger(1);
  // The difference is taken in 64 bits because it can exceed 32: from -2147483648 to 2147483647 it
  // is 4294967295.
  const qint64 range = qint64(hi) - lo;
  qint64 r = 0;
  if (range > 0) r = qint64(QRandomGenerator::global()->bounded(quint64(range)));
  else if (range < 0) r = -qint64(QRandomGenerator::global()->bounded(quint64(-range)));
  // The sum lies between the two bounds, so narrowing it back to 32 bits loses nothing.
  m->ReturnOutputArg(Variant(qint32(lo + r)));
}

// Blank text leaves the clipboard as it was, so a script cannot clear it with an empty string. The
// trim serves the test only: the text is stored with its outer spaces.
void SaveToClipboard(TwsVirtualMachine* m) {
  const QString text = Str(m, 0);
  if (text.trimmed().isEmpty() || !Clipboard::Available()) return;
  Clipboard::SetText(text);
}

// Without a clipboard the answer is an empty string, which a script cannot tell from a clipboard
// that holds no text.
void GetClipboard(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(Clipboard::Available() ? Clipboard::Text() : QString())); }

void ParseJson(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(QvJsonPath(Str(m, 0), Str(m, 1)))); }

// Only the Yes button gives True; any other way of ending the dialog counts as No.
void Ask(TwsVirtualMachine* m) {
  const TModalResult r = DialogService::MessageDialog(QStringLiteral("Soru"), Str(m, 0), mtConfirmation,
                                                      TMsgDlgButtons{mbYes, mbNo}, mbYes);
  m->ReturnOutputArg(Variant(r == mrYes));
}

// The count comes back in 64 bits and is narrowed to 32, since the routine is registered with an
// Integer result.
void DateDiff(TwsVirtualMachine* m) {
  const qint64 n = QvDateDiff(Str(m, 0), m->GetInputArgAsDateTime(1), m->GetInputArgAsDateTime(2));
  m->ReturnOutputArg(Variant(qint32(n)));
}

void CreateGuid(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(GUIDToString(CreateGUID(), false))); }

// Four script names end here: QuorvelSysEncrypt, QuorvelProjectEncryptAES and the global object's
// SysEncrypt and ProjectEncryptAES. A change to the produced text therefore reaches all of them,
// and SysDecrypt has to change with it.
void SysEncrypt(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(QvScramble(Str(m, 0)))); }
void SysDecrypt(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(QvUnscramble(Str(m, 0)))); }

// Raises EFOpenError with the file name and the system's reason when the file cannot be opened, so
// a missing file does not pass for an empty one. The whole content is held in memory.
QByteArray ReadWholeFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
  return f.readAll();
}

// Encodes the complete stream wherever the script left its position, because the position is set
// to 0 before reading. An argument that yields no stream object raises an exception instead of
// returning an empty string.
void StreamToBase64(TwsVirtualMachine* m) {
  TStreamObject* s = ObjectArgAs<TStreamObject>(m, 0);
  if (!s) throw EArgumentException(QStringLiteral("StreamToBase64: gecersiz veya atanmamis stream nesnesi."));
  s->Stream().SetPosition(0);
  m->ReturnOutputArg(Variant(Base64Encode(s->Stream().ReadRemaining(), true)));
}

void FileToBase64(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(Base64Encode(ReadWholeFile(Str(m, 0)), true))); }

// Announces a new object through the component-created hook and hands the same pointer back, so
// the call can sit inside ReturnObject. The hook thus runs before the script receives the object.
TObject* Created(TObject* o) {
  GComponentCreatedHook.Invoke(o);
  return o;
}

// If the file cannot be read, the exception leaves before a stream object is constructed, and
// neither the hook nor the script sees one.
void FileToStream(TwsVirtualMachine* m) {
  auto* s = new TMemoryStreamObject(ReadWholeFile(Str(m, 0)));
  ReturnObject(m, Created(s));
}

void Base64ToFile(TwsVirtualMachine* m) {
  // Written beside the file and moved over it: a failure leaves the old file whole.
  Paths::WriteFileAtomicOrRaise(Str(m, 0), Base64DecodeLenient(Str(m, 1)));
}

void Base64ToStream(TwsVirtualMachine* m) {
  auto* s = new TMemoryStreamObject(Base64DecodeLenient(Str(m, 0)));
  ReturnObject(m, Created(s));
}

void ShellExec(TwsVirtualMachine* m) { QvShellExec(Str(m, 0), Str(m, 1)); }

// Has three outcomes: True after the removal, False when there is no file to remove, and an
// exception when a file is there but cannot be removed.
void DeleteFileFromPath(TwsVirtualMachine* m) {
  const QString path = Str(m, 0);
  // QFileInfo::exists follows links, so a link whose target is gone reports false, and a link to a
  // folder reports isDir. The isSymLink tests let both go on to the removal, while a real folder
  // stops with False.
  const QFileInfo info(path);
  // A folder is no file: False, as for a missing one.
  if ((!info.exists() && !info.isSymLink()) || (info.isDir() && !info.isSymLink())) {
    m->ReturnOutputArg(Variant(false));
    return;
  }
  QFile f(path);
  // A locked or protected file raises with the system's text, which keeps this case apart from the
  // False of a missing file.
  if (!f.remove()) throw EInOutError(f.errorString(), 0);
  m->ReturnOutputArg(Variant(true));
}

void ProcessMessages(TwsVirtualMachine*) { Application()->ProcessMessages(); }

void QuorvelId(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(qint32(4))); }

void ClearTemporary(TwsVirtualMachine*) { QvClearTemporary(); }

void UrlDownload(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(QvUrlDownload(Str(m, 0), Str(m, 1)))); }

// Works only when called on a global object; without one, no result is set. The bare-name
// counterpart, QvHexToColor, has its own procedure in the host functions step of the script
// registry.
void HexToColor(TwsVirtualMachine* m) {
  if (QvGlobalObjOf(m)) m->ReturnOutputArg(Variant(QvHexTextToColor(Str(m, 0))));
}

// Arguments 1 to 4 stand for left, top, right and bottom. True, False, True, False gives the set
// of akLeft and akRight, and four times False gives an empty set. The call does nothing without a
// global object or a control.
void SetAnchors(TwsVirtualMachine* m) {
  if (!QvGlobalObjOf(m)) return;
  TControl* c = ObjectArgAs<TControl>(m, 0);
  if (!c) return;
  TAnchors a;
  if (m->GetInputArgAsBoolean(1)) a.Include(akLeft);
  if (m->GetInputArgAsBoolean(2)) a.Include(akTop);
  if (m->GetInputArgAsBoolean(3)) a.Include(akRight);
  if (m->GetInputArgAsBoolean(4)) a.Include(akBottom);
  // The alignment is dropped before the anchors are assigned, so the control ends up with the
  // requested anchors and no alignment.
  c->SetAlign(TAlignLayout::None);
  c->SetAnchors(a);
}

// Prefers the object the method was called on and falls back to the shared global object. When
// neither exists the call is ignored.
void SetHoldScreen(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* target = QvGlobalObjOf(m);
  if (!target) target = QvGlobalObject();
  if (target) target->SetHoldScreen(m->GetInputArgAsBoolean(0));
}

// Runs the control's OnClick handler directly, with the control itself as sender. The parameter is
// registered as the wider TFmxObject, so the cast filters out nil and objects that are not
// controls, and these are ignored without an error.
void DoClick(TwsVirtualMachine* m) {
  auto* c = dynamic_cast<TControl*>(TQuorvelRttiBridge::InputObject(m, 0));
  if (c && c->OnClick.Assigned()) c->OnClick.Invoke(c);
}

// Takes the file name first and the folder second, the reverse of Paths::Combine. "a.txt" with
// "/data" becomes Combine("/data", "a.txt").
void PathCombine(TwsVirtualMachine* m) {
  const QString file = Str(m, 0), folder = Str(m, 1);
  QString out;
  // This test comes first so that an absolute file name wins over any folder: "/tmp/a.txt" with
  // "/data" stays "/tmp/a.txt". Two empty arguments also end here and give an empty string.
  if (folder.isEmpty() || QDir::isAbsolutePath(file)) out = file;
  else if (file.isEmpty()) out = folder;
  else out = Paths::Combine(folder, file);
  m->ReturnOutputArg(Variant(out));
}

} // namespace

// Fills the catalog with bare-name routines and with methods of the global object; most bodies
// serve both, the methods through Guarded. For each entry the argument count, the parameter text
// and the indexes its body reads have to agree, so a new parameter means changing all three in
// both lists.
void QvAddUtilityMembers(TQvMemberCatalog& c) {
  // Entries of kind tkClass pass this as the class of the object they return; both
  // stream-producing routines create a TMemoryStreamObject.
  const TwsHostClass* stream = HostClass(TMemoryStreamObject::StaticClass());
  // Global routines.
  c.AddRoutine(QStringLiteral("QuorvelRandom"), 2, tkInteger, QvProc<&Random>(), QStringLiteral("AMinRange:Integer; AMaxRange:Integer"));
  c.AddRoutine(QStringLiteral("QuorvelSaveToClipboard"), 1, tkNone, QvProc<&SaveToClipboard>(), QStringLiteral("AText:String"));
  c.AddRoutine(QStringLiteral("QuorvelParseJSON"), 2, tkString, QvProc<&ParseJson>(), QStringLiteral("AJson:String; AKeys:String"));
  // Yes/no answers are registered as tkVariant with a boolean inside, here as in the delete and
  // download entries.
  c.AddRoutine(QStringLiteral("QuorvelAsk"), 1, tkVariant, QvProc<&Ask>(), QStringLiteral("AAskStr:String"));
  c.AddRoutine(QStringLiteral("QuorvelDateDiff"), 3, tkInteger, QvProc<&DateDiff>(),
               QStringLiteral("ADatePart:String; AStartDate:DateTime; AEndDate:DateTime"));
  c.AddRoutine(QStringLiteral("QuorvelCreateGUID"), 0, tkString, QvProc<&CreateGuid>());
  c.AddRoutine(QStringLiteral("QuorvelSysEncrypt"), 1, tkString, QvProc<&SysEncrypt>(), QStringLiteral("AData:String"));
  c.AddRoutine(QStringLiteral("QuorvelSysDecrypt"), 1, tkString, QvProc<&SysDecrypt>(), QStringLiteral("AData:String"));
  // The two project names use the same bodies as the pair above, so the pairs are interchangeable
  // on the same text.
  c.AddRoutine(QStringLiteral("QuorvelProjectEncryptAES"), 1, tkString, QvProc<&SysEncrypt>(), QStringLiteral("AValue:String"));
  c.AddRoutine(QStringLiteral("QuorvelProjectDecryptAES"), 1, tkString, QvProc<&SysDecrypt>(), QStringLiteral("AValue:String"));
  c.AddRoutine(QStringLiteral("QuorvelStreamToBase64"), 1, tkString, QvProc<&StreamToBase64>(), QStringLiteral("AStream:TMemoryStream"));
  c.AddRoutine(QStringLiteral("QuorvelFileToBase64"), 1, tkString, QvProc<&FileToBase64>(), QStringLiteral("AFileName:String"));
  c.AddRoutine(QStringLiteral("QuorvelFileToStream"), 1, tkClass, QvProc<&FileToStream>(), QStringLiteral("AFileName:String"), stream);
  c.AddRoutine(QStringLiteral("QuorvelBase64ToFile"), 2, tkNone, QvProc<&Base64ToFile>(), QStringLiteral("AFileName:String; ABase64:String"));
  c.AddRoutine(QStringLiteral("QuorvelBase64ToStream"), 1, tkClass, QvProc<&Base64ToStream>(), QStringLiteral("ABase64:String"), stream);
  c.AddRoutine(QStringLiteral("QuorvelShellExec"), 2, tkNone, QvProc<&ShellExec>(), QStringLiteral("ACommand:String; AParams:String"));
  c.AddRoutine(QStringLiteral("QuorvelDeleteFileFromPath"), 1, tkVariant, QvProc<&DeleteFileFromPath>(), QStringLiteral("AFilePath:String"));
  c.AddRoutine(QStringLiteral("QuorvelProcessMessages"), 0, tkNone, QvProc<&ProcessMessages>());
  c.AddRoutine(QStringLiteral("QuorvelID"), 0, tkInteger, QvProc<&QuorvelId>());
  c.AddRoutine(QStringLiteral("QuorvelClearTemporary"), 0, tkNone, QvProc<&ClearTemporary>());
  c.AddRoutine(QStringLiteral("QuorvelUrlImageDownload"), 2, tkVariant, QvProc<&UrlDownload>(), QStringLiteral("AUrl:String; ALocalPath:String"));
  c.AddRoutine(QStringLiteral("qvDoClick"), 1, tkNone, QvProc<&DoClick>(), QStringLiteral("AFMXObject:TFmxObject"));
  c.AddRoutine(QStringLiteral("qvPathCombine"), 2, tkString, QvProc<&PathCombine>(),
               QStringLiteral("FileNameString:String; CombinePathString:String"));

  // Methods of the global object.
  c.AddMethod(QStringLiteral("HexToColor"), 1, tkInteger, QvProc<&HexToColor>(), QStringLiteral("AHexStr:String"));
  c.AddMethod(QStringLiteral("QuorvelID"), 0, tkInteger, QvProc<&Guarded<&QuorvelId>>());
  c.AddMethod(QStringLiteral("Ask"), 1, tkVariant, QvProc<&Guarded<&Ask>>(), QStringLiteral("AAskStr:String"));
  c.AddMethod(QStringLiteral("DateDiff"), 3, tkInteger, QvProc<&Guarded<&DateDiff>>(),
              QStringLiteral("ADatePart:String; AStartDate:DateTime; AEndDate:DateTime"));
  c.AddMethod(QStringLiteral("CreateGUID"), 0, tkString, QvProc<&Guarded<&CreateGuid>>());
  c.AddMethod(QStringLiteral("SysEncrypt"), 1, tkString, QvProc<&Guarded<&SysEncrypt>>(), QStringLiteral("AData:String"));
  c.AddMethod(QStringLiteral("SysDecrypt"), 1, tkString, QvProc<&Guarded<&SysDecrypt>>(), QStringLiteral("AData:String"));
  c.AddMethod(QStringLiteral("ProjectEncryptAES"), 1, tkString, QvProc<&Guarded<&SysEncrypt>>(), QStringLiteral("AValue:String"));
  c.AddMethod(QStringLiteral("ProjectDecryptAES"), 1, tkString, QvProc<&Guarded<&SysDecrypt>>(), QStringLiteral("AValue:String"));
  c.AddMethod(QStringLiteral("StreamToBase64"), 1, tkString, QvProc<&Guarded<&StreamToBase64>>(), QStringLiteral("AStream:TMemoryStream"));
  c.AddMethod(QStringLiteral("FileToBase64"), 1, tkString, QvProc<&Guarded<&FileToBase64>>(), QStringLiteral("AFileName:String"));
  c.AddMethod(QStringLiteral("FileToStream"), 1, tkClass, QvProc<&Guarded<&FileToStream>>(), QStringLiteral("AFileName:String"), stream);
  c.AddMethod(QStringLiteral("Base64ToFile"), 2, tkNone, QvProc<&Guarded<&Base64ToFile>>(), QStringLiteral("AFileName:String; ABase64:String"));
  c.AddMethod(QStringLiteral("Base64ToStream"), 1, tkClass, QvProc<&Guarded<&Base64ToStream>>(), QStringLiteral("ABase64:String"), stream);
  c.AddMethod(QStringLiteral("ShellExec"), 2, tkNone, QvProc<&Guarded<&ShellExec>>(), QStringLiteral("ACommand:String; AParams:String"));
  c.AddMethod(QStringLiteral("DeleteFileFromPath"), 1, tkVariant, QvProc<&Guarded<&DeleteFileFromPath>>(), QStringLiteral("AFilePath:String"));
  c.AddMethod(QStringLiteral("ProcessMessages"), 0, tkNone, QvProc<&Guarded<&ProcessMessages>>());
  c.AddMethod(QStringLiteral("ClearTemporary"), 0, tkNone, QvProc<&Guarded<&ClearTemporary>>());
  c.AddMethod(QStringLiteral("UrlImageDownLoad"), 2, tkVariant, QvProc<&Guarded<&UrlDownload>>(), QStringLiteral("AUrl:String; ALocalPath:String"));
  c.AddMethod(QStringLiteral("qvParseJSON"), 2, tkString, QvProc<&Guarded<&ParseJson>>(), QStringLiteral("jsonString:String; keys:String"));
  c.AddMethod(QStringLiteral("SetClipBoard"), 1, tkNone, QvProc<&Guarded<&SaveToClipboard>>(), QStringLiteral("AValue:String"));
  // SetHoldScreen and SetAnchors are registered without Guarded because their bodies look up the
  // global object themselves.
  c.AddMethod(QStringLiteral("SetHoldScreen"), 1, tkNone, QvProc<&SetHoldScreen>(), QStringLiteral("AState:Boolean"));
  c.AddMethod(QStringLiteral("SetAnchors"), 5, tkNone, QvProc<&SetAnchors>(),
              QStringLiteral("AControl:TControl; ALeft:Boolean; ATop:Boolean; ARight:Boolean; ABottom:Boolean"));
  c.AddMethod(QStringLiteral("GetClipBoard"), 0, tkString, QvProc<&Guarded<&GetClipboard>>());
}
