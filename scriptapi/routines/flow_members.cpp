// Flow, files, lists and bound objects of the global object: routine scheduling, the host's
// hooks, string lists, the global bitmap, location, the image chooser and the assets.
#include "scriptapi/routines/flow_members.h"
#include "scriptapi/routines/member_support.h"

#include "components/legacy/string_list_object.h"
#include "platform/os/paths.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/stdctrls.h"
#include "runtime/cloud/asset_manager.h"
#include "scriptapi/globals/service_objects.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/routines/delayed_calls.h"
#include "scriptapi/routines/folders.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/stand_ins.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

using namespace qv_routines;

namespace {

QV_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);

using Bridge = TQuorvelRttiBridge;

// Wraps a bridge procedure so that it is skipped when the machine has no global object. The
// procedure is a template argument, so each use yields a plain function that QvProc can take.
template <void (*F)(TwsVirtualMachine*)>
void Forward(TwsVirtualMachine* m) {
  if (QvGlobalObjOf(m)) F(m);
}

void RunUnit(TwsVirtualMachine* m) {
  if (!QvGlobalObjOf(m)) return;
  if (GRunUnitHook) GRunUnitHook.Invoke(m->GetInputArgAsString(0));
}

void AskAndCall(TwsVirtualMachine* m) {
  if (!QvGlobalObjOf(m)) return;
  if (GAskAndCallHook)
    GAskAndCallHook.Invoke(m->GetInputArgAsString(0), m->GetInputArgAsString(1), m->GetInputArgAsString(2));
}

// If the argument is null or no form, the machine's current object is tried instead. When that is
// no form either, a null goes on to QvCallUserProfile, which ignores it.
void CallUserProfile(TwsVirtualMachine* m) {
  TComponent* form = dynamic_cast<TForm*>(Bridge::InputObject(m, 0));
  if (!form) form = dynamic_cast<TForm*>(Bridge::CurrentTObject(m));
  QvCallUserProfile(form);
}

// Reports a new object to the host and passes it through, so it can wrap the argument of
// ReturnObject and the hook runs first.
TObject* Created(TObject* o) {
  GComponentCreatedHook.Invoke(o);
  return o;
}

void StringListNew(TwsVirtualMachine* m) {
  if (!QvGlobalObjOf(m)) return;
  ReturnObject(m, Created(new TQvStringList));
}

// Lenient by design of its checks: a missing list or an index outside it gives an empty string,
// whereas GlobalVarItemString and StringListItemObject raise for a bad index.
void StringListItemString(TwsVirtualMachine* m) {
  if (!QvGlobalObjOf(m)) return;
  TStringList* list = QvAsStringList(Bridge::InputObject(m, 0));
  const qint32 index = m->GetInputArgAsInteger(1);
  QString out;
  if (list && index >= 0 && index < list->Count()) out = list->Strings(index);
  m->ReturnOutputArg(Variant(out));
}

void GlobalVarItemString(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  const qint32 index = m->GetInputArgAsInteger(0);
  const TStringList& list = g->FGlobalVariableStringList;
  // With three entries the valid indexes are 0 to 2; 3 and -1 both raise, and the message carries
  // the index.
  if (index < 0 || index >= list.Count())
    throw EArgumentOutOfRangeException(
        QStringLiteral("GetGlobalVarStringListItemString: indeks aralık dışında (%1).").arg(index));
  m->ReturnOutputArg(Variant(list.Strings(index)));
}

void StringListItemObject(TwsVirtualMachine* m) {
  if (!QvGlobalObjOf(m)) return;
  TStringsObject* list = ObjectArgAs<TStringsObject>(m, 0);
  // The missing list is reported separately and first, because the range check below already
  // dereferences it.
  if (!list) throw EArgumentNilException(QStringLiteral("StringListItemObject: AStringList boş olamaz."));
  const qint32 index = m->GetInputArgAsInteger(1);
  if (index < 0 || index >= list->Count())
    throw EArgumentOutOfRangeException(QStringLiteral("StringListItemObject: indeks aralık dışında (%1).").arg(index));
  ReturnObject(m, list->ObjectAt(index));
}

// Checks the bitmap and the name, completes the path, creates the folder, encodes the image in
// memory and only then writes. A failure in any earlier step leaves an existing file of that name
// as it was.
void GlobalBitmapSaveToFile(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  if (!g->HasGlobalBitmap() || g->GlobalBitmap()->IsEmpty())
    throw EInvalidOperation(QStringLiteral("GlobalBitmapSaveToFile: kaydedilecek GlobalBitmap boş."));
  QString name = m->GetInputArgAsString(0).trimmed();
  if (name.isEmpty()) throw EArgumentException(QStringLiteral("GlobalBitmapSaveToFile: dosya adı boş olamaz."));
  // The two parts are joined as plain text, so FAppFilesPath has to bring its own trailing
  // separator: "C:/app/" and "a.png" give "C:/app/a.png".
  if (QDir::isRelativePath(name)) name = g->FAppFilesPath + name;
  name = QFileInfo(name).absoluteFilePath();
  // The name may contain subfolders that do not exist yet; they are made here so that the write
  // finds its folder.
  QvForceFolder(QFileInfo(name).absolutePath());
  // Written beside the file and moved over it.
  const QString suffix = QFileInfo(name).suffix().toUpper();
  // The file's extension chooses the format: "a.png" asks for "PNG", and "a.jpg" is renamed from
  // "JPG" to "JPEG". The pointer from constData() belongs to a temporary that lives until this
  // statement ends, so it must not be stored in a variable first.
  const QByteArray data = g->GlobalBitmap()->SaveToData(suffix == QLatin1String("JPG") ? "JPEG" : suffix.toLatin1().constData());
  // Empty data means that no image was produced for this extension, and stopping here keeps an
  // empty file from being written.
  if (data.isEmpty()) throw EInvalidOperation(QStringLiteral("GlobalBitmapSaveToFile: no image format for \"%1\"").arg(name));
  Paths::WriteFileAtomicOrRaise(name, data);
}

void GlobalBitmapGet(TwsVirtualMachine* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) ReturnObject(m, g->GlobalBitmap());
}

void GlobalBitmapSet(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  TObject* o = Bridge::InputObject(m, 0);
  auto* bmp = dynamic_cast<TBitmap*>(o);
  // A null argument fails the cast too, so a script cannot clear the bitmap by assigning nil.
  if (!bmp) throw EInvalidCast(QStringLiteral("GlobalBitmap: a TBitmap is required"));
  // The global object keeps its own TBitmap and takes over the argument through Assign, so
  // pointers obtained from the getter stay valid. Assigning the bitmap to itself is skipped.
  if (bmp != g->GlobalBitmap()) g->GlobalBitmap()->Assign(bmp);
}

void ImageChooser(TwsVirtualMachine* m) {
  if (!dynamic_cast<TForm*>(Bridge::InputObject(m, 0)))
    throw EArgumentException(QStringLiteral("ImageChooser: ilk parametre TForm olmalıdır."));
  if (!dynamic_cast<TImage*>(Bridge::InputObject(m, 1)))
    throw EArgumentException(QStringLiteral("ImageChooser: ikinci parametre TImage olmalıdır."));
  QvNotAvailableYet("StartImageChooser");
}

// The first routine runs at once, inside this call. What follows depends on the second: with a
// name it is scheduled and the script goes on immediately, without one the calling thread sleeps.
// So (2000, "A", "B") runs A, returns, and has B run about two seconds later, while (2000, "A",
// "") runs A and then blocks for two seconds.
void SleepAndCall(TwsVirtualMachine* m) {
  const qint32 timeout = m->GetInputArgAsInteger(0);
  const QString before = m->GetInputArgAsString(1).trimmed();
  const QString after = m->GetInputArgAsString(2).trimmed();
  // Tested before either routine is touched, so a negative time runs nothing at all.
  if (timeout < 0) throw EArgumentOutOfRangeException(QStringLiteral("SleepAndCall: bekleme süresi negatif olamaz."));
  if (!before.isEmpty() && GCallRoutineHook) GCallRoutineHook.Invoke(before);
  // A time of 0 still goes through the scheduler, so the second routine does not run within this
  // call.
  if (!after.isEmpty()) QvScheduleDelayedCall(timeout, after);
  else if (timeout > 0) QThread::msleep(ulong(timeout));
}

void GetCurrentLocation(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  // The flag is set before the process starts and stays set even when there is no location
  // manager.
  g->FLocationIsActive = true;
  if (TQvLocationManager* lm = g->LocationManager()) lm->StartLocationProcess();
}

// The asset members accept a machine without its own global object and fall back to the general
// one; they do nothing only when both are missing.
TQuorvelGlobalObj* AssetTarget(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  return g ? g : QvGlobalObject();
}

void GetAssets(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = AssetTarget(m);
  if (!g) return;
  // Until ReturnObject takes it, this function owns the list. Listing the files or adding a name
  // may throw, so the handler frees the list and passes the exception on.
  auto* list = new TQvStringList;
  try {
    for (const QString& f : ListAssetFiles(g->FAppFilesPath)) list->Add(f);
  } catch (...) {
    TObject::Free(list);
    throw;
  }
  ReturnObject(m, Created(list));
}

void AddAssetProc(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = AssetTarget(m);
  if (!g) return;
  // FAppFilesPath is the base, the first argument the path and the second the file name; the
  // script receives whatever AddAsset returns.
  m->ReturnOutputArg(Variant(AddAsset(g->FAppFilesPath, m->GetInputArgAsString(0), m->GetInputArgAsString(1))));
}

} // namespace

// Works without a machine, so it takes the global object from QvGlobalObject. A component that is
// not a TForm is ignored just like a null one.
void QvCallUserProfile(TComponent* form) {
  auto* f = dynamic_cast<TForm*>(form);
  TQuorvelGlobalObj* g = QvGlobalObject();
  if (!f || !g) return;
  TQvFormServices::ShowUserProfilePanel(f, g->FAppUserDisplayName, g->FAppUserGUID);
}

// Registers the members under the names scripts use. Bridge procedures that need the global object
// check go through Forward; the notification ones are registered directly. As the count and
// parameter text describe what a procedure reads by index, they must change together with it.
void QvAddFlowMembers(TQvMemberCatalog& c) {
  const TwsHostClass* strList = HostClass(TQvStringList::StaticClass());
  const TwsHostClass* plainList = HostClass(TStringListObject::StaticClass());
  c.AddMethod(QStringLiteral("RunUnit"), 1, tkNone, QvProc<&RunUnit>(), QStringLiteral("AUnitName:String"));
  c.AddMethod(QStringLiteral("Log"), 1, tkNone, QvProc<&Forward<&Bridge::QuorvelLogProc>>(), QStringLiteral("AMessage:String"));
  // A second name for "Log": both entries lead to the same bridge procedure.
  c.AddMethod(QStringLiteral("qvWriteLog"), 1, tkNone, QvProc<&Forward<&Bridge::QuorvelLogProc>>(), QStringLiteral("AMessage:String"));
  c.AddMethod(QStringLiteral("text"), 1, tkNone, QvProc<&Forward<&Bridge::ConsoleTextProc>>(), QStringLiteral("AMessage:String"));
  c.AddMethod(QStringLiteral("Sleep"), 1, tkNone, QvProc<&Forward<&Bridge::QuorvelSleepProc>>(), QStringLiteral("AMilliseconds:Integer"));
  c.AddMethod(QStringLiteral("QvDataSetFromJSON"), 1, tkClass, QvProc<&Forward<&Bridge::QuorvelDataSetFromJSONProc>>(),
              QStringLiteral("payload:String"));
  c.AddMethod(QStringLiteral("AskAndCall"), 3, tkNone, QvProc<&AskAndCall>(),
              QStringLiteral("AAskStr:String; ACallYesProc:String; ACallNoProc:String"));
  c.AddMethod(QStringLiteral("SendNotification"), 3, tkVariant, QvProc<&Bridge::SendNotificationProc>(),
              QStringLiteral("TitleStr:String; BodyStr:String; UserGUID:String"));
  c.AddMethod(QStringLiteral("SendNotifyAllUsers"), 3, tkVariant, QvProc<&Bridge::SendNotifyAllUsersProc>(),
              QStringLiteral("TitleStr:String; BodyStr:String; WithoutUsers:String"));
  c.AddMethod(QStringLiteral("GetLastNotificationError"), 0, tkString, QvProc<&Bridge::GetLastNotificationErrorProc>());
  c.AddMethod(QStringLiteral("CallUserProfile"), 1, tkNone, QvProc<&CallUserProfile>(), QStringLiteral("OnForm:TForm"));
  c.AddMethod(QStringLiteral("StringListNew"), 0, tkClass, QvProc<&StringListNew>(), QString(), strList);
  c.AddMethod(QStringLiteral("StringListItemString"), 2, tkString, QvProc<&StringListItemString>(),
              QStringLiteral("AStringList:TStringList; AIndex:Integer"));
  c.AddMethod(QStringLiteral("GetGlobalVarStringListItemString"), 1, tkString, QvProc<&GlobalVarItemString>(),
              QStringLiteral("AIndex:Integer"));
  c.AddMethod(QStringLiteral("StringListItemObject"), 2, tkClass, QvProc<&StringListItemObject>(),
              QStringLiteral("AStringList:TStringList; AIndex:Integer"), HostClass(TObject::StaticClass()));
  c.AddMethod(QStringLiteral("GlobalBitmapSaveToFile"), 1, tkNone, QvProc<&GlobalBitmapSaveToFile>(), QStringLiteral("AFileName:String"));
  c.AddMethod(QStringLiteral("ImageChooser"), 2, tkNone, QvProc<&ImageChooser>(), QStringLiteral("Sender:TForm; ImageViewer:TQvImage"));
  c.AddMethod(QStringLiteral("SleepAndCall"), 3, tkNone, QvProc<&SleepAndCall>(),
              QStringLiteral("TimeOut:Integer; CallProcBefore:String; CallProcAfter:String"));
  c.AddMethod(QStringLiteral("GetCurrentLocation"), 0, tkNone, QvProc<&GetCurrentLocation>());
  c.AddMethod(QStringLiteral("GetAssets"), 0, tkClass, QvProc<&GetAssets>(), QString(), plainList);
  c.AddMethod(QStringLiteral("AddAsset"), 2, tkString, QvProc<&AddAssetProc>(), QStringLiteral("APath:String; AFileName:String"));
  // A property takes a getter and a setter; the setter receives the assigned value as input
  // argument 0.
  c.AddProperty(QStringLiteral("GlobalBitmap"), tkClass, QvProc<&GlobalBitmapGet>(), QvProc<&GlobalBitmapSet>(),
                HostClass(TBitmap::StaticClass()));
}
