// The drag events of a script form's controls, bound from its form text to WyxPascal routines
// and raised by a real automatic drag: the routines hear enter, over, drop, leave and end in
// order with the dragged object and the point, and the over routine's Accept decides the drop.
#include "engine/events/event_broker.h"
#include "engine/forms/script_form.h"
#include "engine/forms/script_form_factory.h"
#include "engine/scripter/scripter.h"
#include "engine/values/conversions.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/typeinfo/typeof.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/shapes.h"
#include "scriptapi/forms/event_dispatchers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

const char kFormText[] =
    "object Form1: TScriptForm\n"
    "  ClientHeight = 300\n"
    "  ClientWidth = 400\n"
    "  object Source: TRectangle\n"
    "    DragMode = dmAutomatic\n"
    "    Position.X = 10\n"
    "    Position.Y = 10\n"
    "    Size.Width = 80\n"
    "    Size.Height = 60\n"
    "    OnDragEnd = SourceEnd\n"
    "  end\n"
    "  object Target: TRectangle\n"
    "    Position.X = 200\n"
    "    Position.Y = 100\n"
    "    Size.Width = 80\n"
    "    Size.Height = 60\n"
    "    OnDragEnter = TargetEnter\n"
    "    OnDragOver = TargetOver\n"
    "    OnDragDrop = TargetDrop\n"
    "    OnDragLeave = TargetLeave\n"
    "  end\n"
    "end\n";

// Each routine logs "<event> <sender>[ <data>];" and keeps its point in P (X, Y by event:
// enter, over, drop); the over routine accepts while Yes.
const char kFormUnit[] =
    "//{$FORM TDragForm, Drag.dfm}\n"
    "var L, Yes, P;\n"
    "procedure Keep(I; Point: TPointF);\nbegin\n  P[2 * I] := Point.X;\n  P[2 * I + 1] := Point.Y;\nend;\n"
    "procedure TargetEnter(Sender, Data; Point: TPointF);\nbegin\n"
    "  L := L + 'enter ' + TComponent(Sender).Name + ' ' + TComponent(Data).Name + ';';\n  Keep(0, Point);\nend;\n"
    "procedure TargetOver(Sender, Data; Point: TPointF; var Accept);\nbegin\n"
    "  L := L + 'over ' + TComponent(Sender).Name + ' ' + TComponent(Data).Name + ';';\n  Keep(1, Point);\n"
    "  if Accept then L := L + 'accepted already;';\n"
    "  Accept := Yes;\nend;\n"
    "procedure TargetDrop(Sender, Data; Point: TPointF);\nbegin\n"
    "  L := L + 'drop ' + TComponent(Sender).Name + ' ' + TComponent(Data).Name + ';';\n  Keep(2, Point);\nend;\n"
    "procedure TargetLeave(Sender);\nbegin\n  L := L + 'leave ' + TComponent(Sender).Name + ';';\nend;\n"
    "procedure SourceEnd(Sender);\nbegin\n  L := L + 'end ' + TComponent(Sender).Name + ';';\nend;\n"
    "begin\nend.";

class Pascal : public TwsScripter {
public:
  Pascal() : TwsScripter(&TwsWyxPascalScript::Create) {
    CurrentScript()->SetUnitName("Main");
    SetLoadFormEvents(true);
    // As the script registry describes it, so routines read the point's fields.
    DefineRecordByRTTI(TTypeOf<TPointF>::Get());
  }
  TwsScript* Main() { return Scripts().GetItem(0); }
  Variant Run(const QString& source) {
    SetCurrentScript(Main());
    Main()->SetSourceText(source);
    Compile();
    return Execute();
  }
};

struct DragEventsScript : ::testing::Test {
  Pascal s;
  TScriptForm* form = nullptr;
  TControl *source = nullptr, *target = nullptr;
  bool done = false;

  void SetUp() override {
    wsInitScriptForms();
    TQvEventDispatchers::Register();
    TwsScript* unit = s.AddScript("DragUnit", QString(), &TwsWyxPascalScript::Create);
    unit->SetDesignFormResource(QString::fromLatin1(kFormText));
    unit->SetSourceText(QString::fromLatin1(kFormUnit));
    const Variant v = s.Run("uses DragUnit;\nvar f: TDragForm;\nbegin\n  f := TDragForm.Create(nil);\n  Result := f;\nend.");
    form = static_cast<TScriptForm*>(VarToObject(v));
    ASSERT_NE(form, nullptr);
    source = dynamic_cast<TRectangle*>(form->FindComponent("Source"));
    target = dynamic_cast<TRectangle*>(form->FindComponent("Target"));
    ASSERT_TRUE(source && target);
    // Loaded from the form text, the form's own controls sit directly on it.
    ASSERT_EQ(source->ParentControl(), form);
    ASSERT_EQ(target->ParentControl(), form);
    SetGlobal("L", Variant(QString()));
    SetGlobal("Yes", Variant(true));
    SetGlobal("P", VarArrayOf({Variant(), Variant(), Variant(), Variant(), Variant(), Variant()}));
    form->Show();
  }
  void TearDown() override { delete form; }
  void SetGlobal(const char* name, const Variant& v) {
    form->GetRunScript()->ScriptInfo().Globals().FindByName(QLatin1String(name))->SetValue(v);
  }
  // The points the enter, over and drop routines got last, "x,y x,y x,y".
  QString Points() {
    const Variant p = form->GetRunScript()->ScriptInfo().Globals().FindByName("P")->Value();
    QStringList out;
    auto at = [&p](qint32 i) { return VarToStr(VarArrayGet(p, std::span<const qint32>(&i, 1))); };
    for (int i = 0; i < 3; ++i) out << at(2 * i) + u',' + at(2 * i + 1);
    return out.join(u' ');
  }
  // The routines' log, repeated lines of one stay over a control once.
  QStringList Log() {
    const QString text = VarToStr(form->GetRunScript()->ScriptInfo().Globals().FindByName("L")->Value());
    SetGlobal("L", Variant(QString()));
    QStringList out;
    for (const QString& e : text.split(u';', Qt::SkipEmptyParts))
      if (out.isEmpty() || out.last() != e) out << e;
    return out;
  }
  // A mouse event at a point of `over`, sent to the window when its turn comes (the move that
  // starts the drag returns only once the drag has ended, taking the events queued after it).
  void Post(QEvent::Type type, TControl* over, QPointF local) {
    const QPointF global = over->LocalToScreen(local);
    QWindow* window = form->Peer()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTimer::singleShot(0, window, [window, type, global] {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      const Qt::MouseButtons held =
          type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
      QMouseEvent e(type, window->mapFromGlobal(global), global, button, held, Qt::NoModifier);
      QApplication::sendEvent(window, &e);
    });
  }
  void Drag() {
    Post(QEvent::MouseButtonPress, source, QPointF(20, 20));
    Post(QEvent::MouseMove, source, QPointF(45, 40));
    Post(QEvent::MouseMove, target, QPointF(20, 15));
    Post(QEvent::MouseMove, target, QPointF(30, 25));
    Post(QEvent::MouseButtonRelease, target, QPointF(30, 25));
    done = false;
    QTimer::singleShot(0, form->Peer(), [this] { done = true; });
    for (int i = 0; i < 100 && !done; ++i) QApplication::processEvents();
    ASSERT_TRUE(done);
    EXPECT_EQ(InternalDrag::Source(), nullptr);
  }
};

}  // namespace

TEST_F(DragEventsScript, TheRoutinesHearTheDragInOrderAndTheirAcceptDecidesTheDrop) {
  // The form text's drag events are bound through their own dispatcher.
  EXPECT_EQ(s.EventBroker()->SaveEvents(form, &s).join(u'|').toStdString(),
            "Source.OnDragEnd=SourceEnd|Target.OnDragDrop=TargetDrop|Target.OnDragEnter=TargetEnter|"
            "Target.OnDragLeave=TargetLeave|Target.OnDragOver=TargetOver");
  for (const TTypeInfo* t :
       {TDragEnterEvent::MethodTypeInfo(), TDragOverEvent::MethodTypeInfo(), TDragDropEvent::MethodTypeInfo()}) {
    TwsEventAdapter* a = wsEventAdapterList().FindAdapter(t);
    ASSERT_NE(a, nullptr) << t->Name().toStdString();
    EXPECT_EQ(a->DispatcherClass()->ClassName, QStringLiteral("TQvDragEventDispatcher"));
  }

  Drag();
  EXPECT_EQ(Log(), QStringList({"enter Target Source", "over Target Source", "drop Target Source", "leave Target",
                                "end Source"}));
  EXPECT_EQ(Points(), QStringLiteral("20,15 30,25 30,25"));  // each in the target's own coordinates

  // Refused by the routine: the drag ends over the target without a drop.
  SetGlobal("Yes", Variant(false));
  Drag();
  EXPECT_EQ(Log(), QStringList({"enter Target Source", "over Target Source", "leave Target", "end Source"}));
}

TEST_F(DragEventsScript, ARoutineThatCannotRunLeavesTheAnswerAsItWas) {
  // A handler before the binding answers yes; the routine sees it and keeps it when it has
  // nothing to say, and its No overrides it.
  TwsEventDispatcher* d = TwsEventDispatcher::FromData(static_cast<TMethod&>(target->OnDragOver).Data);
  ASSERT_NE(d, nullptr);
  d->SetBeforeCall(TEventOf<TObject*, TObject*, TPointF, bool&>::Make(
      this, [](void*, TObject*, TObject*, TPointF, bool& accept) { accept = true; }));
  SetGlobal("Yes", Variant(false));
  bool accept = false;
  target->OnDragOver.Invoke(target, source, TPointF(1, 2), accept);
  EXPECT_FALSE(accept);
  EXPECT_EQ(Log(), QStringList({"over Target Source", "accepted already"}));
  EXPECT_TRUE(Points().endsWith(QStringLiteral("1,2 ,")));

  // A binding that names no routine runs nothing: the earlier answer stands.
  d->SetRoutineName(QString());
  accept = false;
  target->OnDragOver.Invoke(target, source, TPointF(1, 2), accept);
  EXPECT_TRUE(accept);
}
