#include "scriptapi/forms/event_binding.h"

#include "engine/compiler/script_unit.h"
#include "engine/scripter/scripter.h"
#include "engine/values/host_objects.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "languages/basic/basic_unit.h"
#include "languages/wyxpascal/wyxobject_unit.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/kit/qr/qrcode.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/ui/lists.h"
#include "scriptapi/forms/form_event_state.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/keyboard_pan.h"

#include <QGuiApplication>
#include <QObject>

namespace {

TQvScriptEventSlot* Slot(void* d) { return static_cast<TQvScriptEventSlot*>(d); }

[[noreturn]] void Fail(const QString& text) { throw EInvalidOperation(text); }

QString Tr(const char* format, const QString& a, const QString& b = QString()) {
  QString s = QString::fromUtf8(format);
  s.replace(s.indexOf(QLatin1String("%s")), 2, a);
  const qsizetype second = s.indexOf(QLatin1String("%s"));
  if (second >= 0) s.replace(second, 2, b);
  return s;
}

const TPropertyInfo* EventProperty(TComponent* control, const char* name, const char* typeName) {
  const TPropertyInfo* p = control->ClassType()->FindProperty(QString::fromLatin1(name));
  if (!p || !p->Type || !p->IsWritable()) return nullptr;
  if (typeName && p->Type->Name() != QLatin1String(typeName)) return nullptr;
  return p;
}

void SetHandler(TComponent* control, const TPropertyInfo* p, void* code, void* slot) {
  TMethod m;
  m.Code = code;
  m.Data = slot;
  p->SetValue(control, TValue::FromMethod(p->Type, m));
}

quint32 ShiftBits(TShiftState s) { return s.Mask(); }

// The adapters from the platform's event signatures to the slot's entries.
void OnNotify(void* d, TObject* s) { TQvScriptEventSlot::NotifyProc(d, s); }
void OnTap(void* d, TObject* s, TPointF) { TQvScriptEventSlot::NotifyProc(d, s); }
void OnItem(void* d, TObject* s, TListViewItem* item) { TQvScriptEventSlot::NotifyItemClickProc(d, s, item); }
void OnMouse(void* d, TObject* s, TMouseButton b, TShiftState sh, float x, float y) {
  TQvScriptEventSlot::NotifyMouseButtonProc(d, s, int(b), ShiftBits(sh), x, y);
}
void OnMouseMove(void* d, TObject* s, TShiftState sh, float x, float y) {
  TQvScriptEventSlot::NotifyMouseMoveProc(d, s, ShiftBits(sh), x, y);
}
void OnKey(void* d, TObject* s, quint16& key, QChar& ch, TShiftState sh) {
  TQvScriptEventSlot::NotifyKeyProc(d, s, key, ch, ShiftBits(sh));
}
void OnClose(void* d, TObject* s, TCloseAction& action) {
  int a = int(action);
  TQvScriptEventSlot::NotifyFormCloseProc(d, s, a);
  action = TCloseAction(a);
}
void OnCloseQuery(void* d, TObject* s, bool& canClose) { TQvScriptEventSlot::NotifyFormCloseQueryProc(d, s, canClose); }
void OnCell(void* d, TObject* s, TObject* column, qint32 row) {
  TQvScriptEventSlot::NotifyCellClickProc(d, s, column, row);
}
void OnGesture(void* d, TObject* s, TGestureEventInfo info, bool&) {
  TQvScriptEventSlot::NotifyGestureProc(d, s, info.GestureID);
}
void OnMqttMessage(void* d, TObject* s, const QString& topic, const QString& payload, const QString& clientId) {
  TQvScriptEventSlot::NotifyMQTTMessageProc(d, s, topic, payload, clientId);
}
void OnSensorChoosing(void* d, TObject* s, qint32, qint32&) { TQvScriptEventSlot::NotifySensorChoosingProc(d, s); }
void OnQRCode(void* d, TObject* s, TBitmap* bitmap) { TQvScriptEventSlot::NotifyQRCodeProc(d, s, bitmap); }
void OnBeforeNavigate(void* d, TObject* s, QString url, bool& cancel) {
  TQvScriptEventSlot::NotifyWebBeforeNavigateProc(d, s, url, cancel);
}
void OnNavigateComplete(void* d, TObject* s, QString url, bool success, qint32 errorCode) {
  TQvScriptEventSlot::NotifyWebNavigateCompleteProc(d, s, url, success, errorCode);
}
void OnKeyboard(void* d, TObject* s, bool shown, TRectF r) {
  TQvScriptEventSlot::NotifyVirtualKeyboardProc(d, s, shown, r.Left, r.Top, r.Right, r.Bottom);
}

// The unit's routine of that name, with its declared parameter count; null when none.
const TwsRoutineInfo* RoutineOf(TwsVirtualMachine* m, const QString& name) {
  auto* unit = m ? dynamic_cast<TwsScript*>(m->Script()) : nullptr;
  if (!unit || name.isEmpty()) return nullptr;
  return unit->ScriptInfo().RoutineByName(name);
}

bool IsPlainName(const QString& t) {
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
      return false;
  return true;
}

QString StripBlanks(QString t) {
  t.remove(QLatin1Char('\r'));
  t.remove(QLatin1Char('\n'));
  t.remove(QLatin1Char('\t'));
  t.remove(QLatin1Char(' '));
  return t;
}

// Inline code ends with ";" unless it already ends with ";" or "}"; Basic has no statement
// terminator (a ";" there is a syntax error), so its code stays as it is.
QString TerminateStatement(const TwsScript* unit, const QString& code) {
  if (dynamic_cast<const TwsBasicScript*>(unit)) return code;
  if (code.endsWith(QLatin1Char(';')) || code.endsWith(QLatin1Char('}'))) return code;
  return code + QLatin1Char(';');
}

// Inline code wrapped for the temporary unit's language.
QString WrapForLanguage(const TwsScript* unit, const QString& code) {
  const QString crlf = QStringLiteral("\r\n");
  if (dynamic_cast<const TwsBasicScript*>(unit)) return code;
  if (dynamic_cast<const TwsWyxScript*>(unit)) return QStringLiteral("{") + crlf + code + crlf + QStringLiteral("}");
  if (dynamic_cast<const TwsWyxPascalScript*>(unit))
    return QStringLiteral("begin") + crlf + code + crlf + QStringLiteral("end.");
  return QStringLiteral("{") + crlf + code + crlf + QStringLiteral("}");
}

}  // namespace

// ---- slot ----

TQvScriptEventSlot::TQvScriptEventSlot(TComponent* AOwner, TwsVirtualMachine* AMachine, TForm* AForm,
                                       const QString& AProcName, bool AIsGridRowClick, TObject* ABoundControl)
    : TComponent(AOwner),
      FMachine(AMachine),
      FUnit(AMachine ? AMachine->Script() : nullptr),
      FForm(AForm),
      FProcName(AProcName),
      FIsGridRowClick(AIsGridRowClick),
      FBoundControl(ABoundControl) {
  // The machine leaves the live-object registry when it is destroyed: that is the weak check.
  if (FMachine) TwsLiveObjects::Register(FMachine);
}

TQvScriptEventSlot::~TQvScriptEventSlot() { delete FAppListener; }

TForm* TQvScriptEventSlot::Form() const { return FForm.Get(); }

TwsVirtualMachine* TQvScriptEventSlot::Machine() const {
  if (!FMachine || !TwsLiveObjects::IsLive(FMachine) || FMachine->Script() != FUnit) return nullptr;
  return FMachine;
}

void TQvScriptEventSlot::StartApplicationEventNotifications(int kind) {
  FApplicationEventKind = kind;
  delete FAppListener;
  FAppListener = new QObject();
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  TWeakRef<TQvScriptEventSlot> self(this);
  if (kind == 17)
    QObject::connect(app, &QGuiApplication::applicationStateChanged, FAppListener, [self](Qt::ApplicationState s) {
      if (s != Qt::ApplicationHidden && s != Qt::ApplicationSuspended) return;
      if (TQvScriptEventSlot* slot = self.Get()) slot->Notify(slot->Form());
    });
  else if (kind == 18)
    QObject::connect(app, &QCoreApplication::aboutToQuit, FAppListener, [self] {
      if (TQvScriptEventSlot* slot = self.Get()) slot->Notify(slot->Form());
    });
}

void TQvScriptEventSlot::InvokeRoutine(TObject* sender, bool passSender, qint32 col, qint32 row) {
  TwsVirtualMachine* m = Machine();
  if (!m) return;
  if (const TwsRoutineInfo* r = RoutineOf(m, FProcName)) {
    QList<Variant> args;
    if (passSender && row >= 0 && r->ArgCount() == 3)
      args << HostObjectToVar(sender) << Variant(col) << Variant(row);
    else if (passSender && r->ArgCount() == 1)
      args << HostObjectToVar(sender);
    m->ExecuteRoutineWithArgs(r->Name(), args);
    return;
  }
  const QString text = FProcName.trimmed();
  if (text.isEmpty() || IsPlainName(text)) return;
  TQvEventBinding::RunInlineCode(m, Form(), text);
}

std::function<bool(TObject*, qint32&, qint32&)> TQvScriptEventSlot::GridSelection;
std::function<void(const TBitmap*)> TQvScriptEventSlot::AssignSharedBitmap;

void TQvScriptEventSlot::Notify(TObject* sender) {
  qint32 col = -1, row = -1;
  const bool gridRow = FIsGridRowClick && GridSelection && GridSelection(sender, col, row);
  TQvFormEventState* state = TQvFormEventState::GetFormEventState(Form(), true);
  if (state) {
    state->SetQvSender(sender);
    state->SetQvSenderRow(gridRow ? row : -1);
    if (gridRow) state->SetValue(QStringLiteral("qvSenderCol"), Variant(col));
  }
  if (!gridRow) col = row = -1;
  InvokeRoutine(sender, true, col, row);
}

void TQvScriptEventSlot::NotifyQRCodeProc(void* slot, TObject* sender, TBitmap* bitmap) {
  if (bitmap && AssignSharedBitmap) AssignSharedBitmap(bitmap);
  Slot(slot)->Notify(sender);
}

void TQvScriptEventSlot::NotifyWebBeforeNavigateProc(void* slot, TObject* sender, const QString& url, bool& cancel) {
  TQvScriptEventSlot* s = Slot(slot);
  TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true);
  if (st) {
    st->SetQvSender(sender);
    st->SetValue(QStringLiteral("qvSenderNavigateURL"), Variant(url));
    st->SetValue(QStringLiteral("qvSenderNavigateCancel"), Variant(cancel));
  }
  TWeakRef<TQvFormEventState> ref(st);
  s->InvokeRoutine(sender, true);
  if (TQvFormEventState* after = ref.Get())
    cancel = VarToBool(after->GetValue(QStringLiteral("qvSenderNavigateCancel")));
}

void TQvScriptEventSlot::NotifyWebNavigateCompleteProc(void* slot, TObject* sender, const QString& url, bool success,
                                                       qint32 errorCode) {
  TQvScriptEventSlot* s = Slot(slot);
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) {
    st->SetQvSender(sender);
    st->SetValue(QStringLiteral("qvSenderNavigateURL"), Variant(url));
    st->SetValue(QStringLiteral("qvSenderNavigateSuccess"), Variant(success));
    st->SetValue(QStringLiteral("qvSenderNavigateErrorCode"), Variant(errorCode));
  }
  s->InvokeRoutine(sender, true);
}

void TQvScriptEventSlot::NotifyProc(void* slot, TObject* sender) { Slot(slot)->Notify(sender); }

// The sensor the platform would use stays its choice: the event only tells the script.
void TQvScriptEventSlot::NotifySensorChoosingProc(void* slot, TObject* sender) { Slot(slot)->Notify(sender); }

void TQvScriptEventSlot::NotifyItemClickProc(void* slot, TObject* sender, TListViewItem* item) {
  TQvScriptEventSlot* s = Slot(slot);
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) {
    st->SetQvSender(sender);
    st->SetQvSenderRow(item ? item->Index() : -1);
  }
  if (auto* list = dynamic_cast<TListView*>(sender); list && item) list->SetItemIndex(item->Index());
  s->InvokeRoutine(sender, false);
}

void TQvScriptEventSlot::NotifyMouseButtonProc(void* slot, TObject* sender, int, quint32, float x, float y) {
  TQvScriptEventSlot* s = Slot(slot);
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) {
    st->SetQvSender(sender);
    st->SetValue(QStringLiteral("qvSenderMousePosX"), Variant(double(x)));
    st->SetValue(QStringLiteral("qvSenderMousePosY"), Variant(double(y)));
  }
  s->InvokeRoutine(sender, false);
}

void TQvScriptEventSlot::NotifyMouseMoveProc(void* slot, TObject* sender, quint32, float x, float y) {
  NotifyMouseButtonProc(slot, sender, 0, 0, x, y);
}

void TQvScriptEventSlot::NotifyKeyProc(void* slot, TObject* sender, quint16& key, QChar& keyChar, quint32 shift) {
  TQvScriptEventSlot* s = Slot(slot);
  TWeakRef<TQvScriptEventSlot> self(s);
  if (key == TQvFormNavigation::kHardwareBackKey && s->Form()) {
    key = 0;
    TQvFormNavigation::HandleBackNavigation(s->Form());
    if (!self.Get()) return;
  }
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) {
    st->SetQvSender(sender);
    st->SetValue(QStringLiteral("qvSenderKey"), Variant(qint32(key)));
    st->SetQvSenderKeyChar(keyChar);
    st->SetValue(QStringLiteral("qvSenderKeyShift"), Variant(qint32(shift & 0x7)));
  }
  s->InvokeRoutine(sender, false);
}

void TQvScriptEventSlot::NotifyFormCloseProc(void* slot, TObject* sender, int& action) {
  TQvScriptEventSlot* s = Slot(slot);
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) st->SetQvSender(sender);
  // The routine may free the sender; the close handling then has nothing left to do.
  TWeakRef<TObject> guard(sender);
  const auto closeProc = [&] {
    if (TObject* o = guard.Get()) TQvFormNavigation::ScriptFormCloseProc(dynamic_cast<TComponent*>(o), action);
  };
  try {
    s->InvokeRoutine(sender, false);
  } catch (...) {
    closeProc();
    throw;
  }
  closeProc();
}

void TQvScriptEventSlot::NotifyFormCloseQueryProc(void* slot, TObject* sender, bool& canClose) {
  TQvScriptEventSlot* s = Slot(slot);
  TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true);
  if (st) {
    st->SetQvSender(sender);
    st->SetValue(QStringLiteral("qvCanClose"), Variant(true));
  }
  TWeakRef<TQvFormEventState> ref(st);
  s->InvokeRoutine(sender, false);
  if (TQvFormEventState* after = ref.Get()) canClose = VarToBool(after->GetValue(QStringLiteral("qvCanClose")));
}

void TQvScriptEventSlot::NotifyCellClickProc(void* slot, TObject*, TObject* column, qint32 row) {
  TQvScriptEventSlot* s = Slot(slot);
  TObject* bound = s->FBoundControl.Get();
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) {
    st->SetQvSender(bound);
    st->SetQvSenderRow(row);
    qint32 col = -1;
    if (auto* c = dynamic_cast<TFmxObject*>(column)) col = c->Index();
    st->SetValue(QStringLiteral("qvSenderCol"), Variant(col));
  }
  s->InvokeRoutine(bound, false);
}

void TQvScriptEventSlot::NotifyGestureProc(void* slot, TObject* sender, qint32 gestureId) {
  TQvScriptEventSlot* s = Slot(slot);
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) {
    st->SetQvSender(sender);
    const QString key = sender == s->Form() ? QStringLiteral("qvFormGestureEvent") : QStringLiteral("qvObjectGestureEvent");
    st->SetValue(key, Variant(true));
    st->SetValue(key + QStringLiteral("_GestureID"), Variant(gestureId));
  }
  s->InvokeRoutine(sender, false);
}

void TQvScriptEventSlot::NotifyMQTTMessageProc(void* slot, TObject* sender, const QString& topic, const QString& payload,
                                               const QString& clientId) {
  TQvScriptEventSlot* s = Slot(slot);
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) {
    st->SetQvSender(sender);
    st->SetValue(QStringLiteral("qvTopic"), Variant(topic));
    st->SetValue(QStringLiteral("qvPayload"), Variant(payload));
    st->SetValue(QStringLiteral("qvSenderClientID"), Variant(clientId));
  }
  s->InvokeRoutine(sender, false);
}

void TQvScriptEventSlot::NotifyVirtualKeyboardProc(void* slot, TObject* sender, bool shown, float left, float top,
                                                   float right, float bottom) {
  TQvScriptEventSlot* s = Slot(slot);
  if (TQvFormEventState* st = TQvFormEventState::GetFormEventState(s->Form(), true)) st->SetQvSender(sender);
  TQvFormEventState::PublishVirtualKeyboard(s->Form(), shown, TRectF(left, top, right, bottom));
  s->InvokeRoutine(sender, true);
}

// ---- binding ----

bool TQvEventBinding::IsCode(const QString& text) {
  const QString t = text.trimmed();
  return t.contains(QLatin1Char('(')) || t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('=')) ||
         t.startsWith(QLatin1String("begin"), Qt::CaseInsensitive);
}

void TQvEventBinding::RunInlineCode(TwsVirtualMachine* machine, TForm* form, const QString& text) {
  auto* unit = dynamic_cast<TwsScript*>(machine->Script());
  auto* scripter = unit ? dynamic_cast<TwsCustomScripter*>(unit->Scripter()) : nullptr;
  if (machine->Running() && scripter && scripter->InProcessExecute(TerminateStatement(unit, text))) return;
  if (!scripter) return;
  // The code is written in the binding unit's language, whatever the scripter's default is.
  TwsScript* tmp = scripter->AddScript(QString(), QString(), unit->LanguageClass());
  TwsScript* previous = scripter->CurrentScript();
  struct Cleanup {
    TwsCustomScripter* S;
    TwsScript* T;
    TwsScript* P;
    ~Cleanup() {
      if (P && P != T) S->SetCurrentScript(P);
      S->RemoveScript(T);
    }
  } cleanup{scripter, tmp, previous};
  if (form && !form->Name().isEmpty()) tmp->AddObject(form->Name(), form);
  tmp->SetSourceText(WrapForLanguage(tmp, TerminateStatement(tmp, text)));
  tmp->Compile();
  if (TwsVirtualMachine* m = tmp->VirtualMachine()) m->Execute();
}

void TQvEventBinding::AddNewEvent(TwsVirtualMachine* machine, TForm* form, TComponent* control, int kind,
                                  const QString& procName) {
  QString text = procName;
  const bool code = IsCode(text);
  if (!code) text = StripBlanks(text);
  if (!form || !control || text.trimmed().isEmpty()) return;
  if (!code && !RoutineOf(machine, text))
    Fail(Tr("AddNewEvent: '%s' adinda bir prosedur script icinde tanimli degil. Once 'void %s { ... }' ile tanimlayin.",
            text, text));

  const QString cls = control->ClassName();
  auto* asControl = dynamic_cast<TControl*>(control);
  const auto makeSlot = [&](bool gridRow = false, TObject* bound = nullptr) {
    return new TQvScriptEventSlot(form, machine, form, text, gridRow, bound);
  };
  const auto bindNotify = [&](const char* prop, bool gridRow = false) {
    const TPropertyInfo* p = EventProperty(control, prop, "TNotifyEvent");
    if (!p) Fail(Tr("AddNewEvent: %s sinifinda %s (TNotifyEvent) property'si yok", cls, QString::fromLatin1(prop)));
    SetHandler(control, p, reinterpret_cast<void*>(&OnNotify), makeSlot(gridRow));
  };
  const auto bindTyped = [&](const char* prop, const char* type, void* code, const QString& error, TObject* bound = nullptr) {
    const TPropertyInfo* p = EventProperty(control, prop, type);
    if (!p) Fail(error);
    SetHandler(control, p, code, makeSlot(false, bound));
  };

  switch (kind) {
    case 0:
      bindNotify("OnClick");
      if (asControl) asControl->SetHitTest(true);
      break;
    case 1: bindNotify("OnEnter"); break;
    case 2: bindNotify("OnExit"); break;
    case 3:
      if (dynamic_cast<TListView*>(control))
        bindTyped("OnItemClick", "TListViewItemEvent", reinterpret_cast<void*>(&OnItem),
                  Tr("AddNewEvent: %s sinifinda %s (TNotifyEvent) property'si yok", cls, QStringLiteral("OnItemClick")));
      else if (EventProperty(control, "OnItemClick", "TItemEvent"))
        bindTyped("OnItemClick", "TItemEvent", reinterpret_cast<void*>(&OnNotify), QString());
      else
        bindNotify("OnItemClick");
      break;
    case 4: bindNotify("OnChange"); break;
    case 5: bindNotify("OnChangeTracking"); break;
    case 6:
      if (!dynamic_cast<TKitWXQRCode*>(control)) Fail(Tr("AddNewEvent: %s sinifinda OnGetQRCode property'si yok", cls));
      bindTyped("OnGetQRCode", "TKitQRCodeEvent", reinterpret_cast<void*>(&OnQRCode),
                Tr("AddNewEvent: %s sinifinda OnGetQRCode property'si yok", cls));
      break;
    case 7: bindNotify("OnTimer"); break;
    case 8: bindNotify("OnResize"); break;
    case 9: bindNotify("OnActivate"); break;
    case 10:
      bindTyped("OnClose", "TCloseEvent", reinterpret_cast<void*>(&OnClose),
                Tr("AddNewEvent: %s sinifinda OnClose (TCloseEvent) property'si yok", cls));
      break;
    case 11:
      bindTyped("OnCloseQuery", "TCloseQueryEvent", reinterpret_cast<void*>(&OnCloseQuery),
                Tr("AddNewEvent: %s sinifinda OnCloseQuery (TCloseQueryEvent) property'si yok", cls));
      break;
    case 12: bindNotify("OnDeactivate"); break;
    case 13: bindNotify("OnHide"); break;
    case 14: bindNotify("OnShow"); break;
    case 15:
    case 39:
      bindTyped("OnKeyDown", "TKeyEvent", reinterpret_cast<void*>(&OnKey),
                Tr("AddNewEvent: %s sinifinda %s (TKeyEvent) property'si yok", cls, QStringLiteral("OnKeyDown")));
      break;
    case 16:
    case 38:
      bindTyped("OnKeyUp", "TKeyEvent", reinterpret_cast<void*>(&OnKey),
                Tr("AddNewEvent: %s sinifinda %s (TKeyEvent) property'si yok", cls, QStringLiteral("OnKeyUp")));
      break;
    case 17:
    case 18: makeSlot()->StartApplicationEventNotifications(kind); break;
    case 19:
      bindTyped("OnSensorChoosing", "TSensorChoosingEvent", reinterpret_cast<void*>(&OnSensorChoosing),
                Tr("AddNewEvent: %s sinifinda OnSensorChoosing property'si yok", cls));
      break;
    case 20: bindNotify("OnStateChanged"); break;
    case 21: bindNotify("OnStatusChanged"); break;
    case 22: bindNotify("OnPublishReceived"); break;
    case 23:
    case 24: {
      auto* target = dynamic_cast<TForm*>(control);
      if (!target) Fail(Tr("AddNewEvent: %s sanal klavye olayi icin TForm olmali", cls));
      TVirtualKeyboardEvent handler;
      static_cast<TMethod&>(handler) = TEventOf<TObject*, bool, TRectF>::Make(makeSlot(), &OnKeyboard);
      // Through the keyboard pan, which calls the slot after its own handling.
      if (kind == 23)
        TQvKeyboardPan::SetShownHandler(target, handler);
      else
        TQvKeyboardPan::SetHiddenHandler(target, handler);
      break;
    }
    case 25:
      bindTyped("OnCellClick", "TCellClick", reinterpret_cast<void*>(&OnCell),
                Tr("AddNewEvent: %s sinifinda OnCellClick (TCellClick) property'si yok", cls), control);
      break;
    case 26:
      bindTyped("OnGesture", "TGestureEvent", reinterpret_cast<void*>(&OnGesture),
                Tr("AddNewEvent: %s sinifinda OnGesture (TGestureEvent) property'si yok", cls));
      break;
    case 27:
    case 29: {
      const char* prop = kind == 27 ? "OnMouseDown" : "OnMouseUp";
      bindTyped(prop, "TMouseEvent", reinterpret_cast<void*>(&OnMouse),
                Tr("AddNewEvent: %s sinifinda %s (TMouseEvent) property'si yok", cls, QString::fromLatin1(prop)));
      break;
    }
    case 28:
      bindTyped("OnMouseMove", "TMouseMoveEvent", reinterpret_cast<void*>(&OnMouseMove),
                Tr("AddNewEvent: %s sinifinda OnMouseMove (TMouseMoveEvent) property'si yok", cls));
      break;
    case 30: bindNotify("OnCellClick", true); break;
    case 31: bindNotify("OnCellDblClick", true); break;
    case 32: bindNotify("OnConnected"); break;
    case 33: bindNotify("OnDisconnected"); break;
    case 34:
      bindTyped("OnMessage", "TQVOnMessage", reinterpret_cast<void*>(&OnMqttMessage),
                Tr("AddNewEvent: %s sinifinda OnMessage (TQVOnMessage) property'si yok", cls));
      break;
    case 35: {
      const QString error = Tr("AddNewEvent: %s sinifinda OnBeforeNavigate property'si yok", cls);
      if (dynamic_cast<TKitWebBrowser*>(control))
        bindTyped("OnBeforeNavigate", "TKitWebBrowserBeforeNavigateEvent", reinterpret_cast<void*>(&OnBeforeNavigate),
                  error);
      else if (control->ClassType()->InheritsFrom(QStringLiteral("TQVProWebBrowser")))
        bindTyped("OnBeforeNavigate", "TNotifyEvent", reinterpret_cast<void*>(&OnNotify), error);
      else
        Fail(error);
      break;
    }
    case 36:
    case 41: {
      const QString error = Tr("AddNewEvent: %s sinifinda desteklenen web yukleme olayi yok", cls);
      if (dynamic_cast<TKitWebBrowser*>(control)) {
        bindTyped("OnNavigateComplete", "TKitWebBrowserNavigateCompleteEvent",
                  reinterpret_cast<void*>(&OnNavigateComplete), error);
      } else if (dynamic_cast<TWebBrowser*>(control)) {
        bindTyped("OnDidFinishLoad", "TWebBrowserDidFinishLoad", reinterpret_cast<void*>(&OnNotify), error);
      } else {
        const char* prop = kind == 36 ? "OnNavigateComplete" : "OnDidFinishLoad";
        bindTyped(prop, "TNotifyEvent", reinterpret_cast<void*>(&OnNotify), error);
      }
      break;
    }
    case 37:
      bindTyped("OnTap", "TTapEvent", reinterpret_cast<void*>(&OnTap),
                Tr("AddNewEvent: %s sinifinda %s (TNotifyEvent) property'si yok", cls, QStringLiteral("OnTap")));
      if (asControl) asControl->SetHitTest(true);
      break;
    case 40: makeSlot()->Notify(control); break;
    case 100: bindNotify("OnSwitch"); break;
    default: break;
  }
}

QV_CLASS(TQvScriptEventSlot, TComponent)
QV_END_CLASS
