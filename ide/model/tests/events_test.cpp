// Event bindings between form text and the bindings list, and the handler routines.

#include "ide/model/events.h"
#include "platform/typeinfo/builder.h"
#include "test_util.h"

// These tests cover event bindings, which live either as "OnClick = Handler" lines inside form
// text or as "Button1.OnClick = Handler" lines in a separate list, and the procedures in the code
// that the bindings name. Extracting moves bindings from the form text to the list and merging
// puts them back, so the two are meant to alternate. Renaming a component or removing empty
// handlers has to keep the list and the code in step. The small classes below carry registered
// event properties, from which the default event of a component is chosen.
struct TTestMouseEvent : TEventOf<TObject*, int, int, float, float> {
    static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TMouseEvent")); }
};
// This type is one that IsSupportedEventType rejects, so it serves for the fallback cases.
struct TTestKeyEvent : TEventOf<TObject*, int> {
    static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKeyEvent")); }
};

// Stand-ins named as the library's classes, so the class chain decides as it would there.
class TControl : public TObject {
    QV_OBJECT(TControl)
    TNotifyEvent FOnClick;
    TTestMouseEvent FOnMouseDown;
};
class TButton : public TControl {
    QV_OBJECT(TButton)
};
// OnChange enters the chain here, so an edit has both this event and the inherited OnClick to
// choose from.
class TCustomEdit : public TControl {
    QV_OBJECT(TCustomEdit)
    TNotifyEvent FOnChange;
};
class TEdit : public TCustomEdit {
    QV_OBJECT(TEdit)
};
class TCustomForm : public TObject {
    QV_OBJECT(TCustomForm)
    TNotifyEvent FOnShow, FOnCreate;
};
class TForm : public TCustomForm {
    QV_OBJECT(TForm)
};
class TForm1 : public TForm {
    QV_OBJECT(TForm1)
};
// Just one of the three events qualifies as a default: one is not published, one has an
// unsupported type, and OnMouseUp remains.
class TOddThing : public TObject {
    QV_OBJECT(TOddThing)
    TTestKeyEvent FOnKey;
    TTestMouseEvent FOnMouseUp;
    TNotifyEvent FOnHidden;
};
// Its single event is published but unsupported, which leaves no default to offer.
class TSilent : public TObject {
    QV_OBJECT(TSilent)
    TTestKeyEvent FOnKey;
};

// OnMouseDown is registered ahead of OnClick, and OnShow ahead of OnCreate further down, yet the
// expected defaults are OnClick and OnCreate. Registration order alone therefore does not decide
// for these classes.
QV_CLASS(TControl, TObject)
    .Property("OnMouseDown", &TControl::FOnMouseDown, &TControl::FOnMouseDown).Published()
    .Property("OnClick", &TControl::FOnClick, &TControl::FOnClick).Published()
QV_END_CLASS
QV_CLASS(TButton, TControl)
QV_END_CLASS
QV_CLASS(TCustomEdit, TControl)
    .Property("OnChange", &TCustomEdit::FOnChange, &TCustomEdit::FOnChange).Published()
QV_END_CLASS
QV_CLASS(TEdit, TCustomEdit)
QV_END_CLASS
QV_CLASS(TCustomForm, TObject)
    .Property("OnShow", &TCustomForm::FOnShow, &TCustomForm::FOnShow).Published()
    .Property("OnCreate", &TCustomForm::FOnCreate, &TCustomForm::FOnCreate).Published()
QV_END_CLASS
QV_CLASS(TForm, TCustomForm)
QV_END_CLASS
QV_CLASS(TForm1, TForm)
QV_END_CLASS
QV_CLASS(TOddThing, TObject)
    .Property("OnHidden", &TOddThing::FOnHidden, &TOddThing::FOnHidden)
    .Property("OnKey", &TOddThing::FOnKey, &TOddThing::FOnKey).Published()
    .Property("OnMouseUp", &TOddThing::FOnMouseUp, &TOddThing::FOnMouseUp).Published()
QV_END_CLASS
QV_CLASS(TSilent, TObject)
    .Property("OnKey", &TSilent::FOnKey, &TSilent::FOnKey).Published()
QV_END_CLASS

namespace {

// One binding inside a nested object, with the indentation that merging has to reproduce.
const QStringList kFiveLines = {"object Form1: TForm1", "  object Button1: TButton", "    OnClick = Button1Click", "  end",
                                "end"};

TEST(IdeEvents, ExtractAndMergeTheFiveLines)
{
    TStringList dfm, events;
    SetL(dfm, kFiveLines);
    // The event line leaves the form text and reappears in the list under the name of the object
    // that held it.
    ExtractEventBindings(&dfm, &events);
    EXPECT_EQ(L(dfm), QStringList({"object Form1: TForm1", "  object Button1: TButton", "  end", "end"}));
    EXPECT_EQ(L(events), QStringList({"Button1.OnClick = Button1Click"}));
    // A merged line goes right below its object line, indented two more spaces: the object sits at
    // two, so the event sits at four, and the original text is restored exactly.
    MergeEventBindings(&dfm, &events);
    EXPECT_EQ(L(dfm), kFiveLines);
    MergeEventBindings(&dfm, &events);  // twice without extracting doubles the line
    EXPECT_EQ(dfm.Count(), 6);
}

TEST(IdeEvents, EventLineRuleTable)
{
    struct Case { const char* line; bool event; };
    // An event name is "On" plus at least one more character, the first of them not lowercase,
    // which keeps "Online" a property. The handler must be one plain identifier, so quoted text,
    // dots, inner blanks and a leading digit are refused.
    const Case cases[] = {
        {"OnClick = Button1Click", true},   {"  OnClick=B", true},          {"OnClick = Button1Click  ", true},
        {"Online = True", false},           {"onClick = X", false},         {"OnClick = 'text'", false},
        {"OnClick = 1abc", false},          {"OnClick = A.B", false},       {"OnClick = A B", false},
        {"On = X", false},                  {"OnX = _y1", true},            {"OnClick = ", false},
        {"Caption = 'OnClick = X'", false}, {"OnÄ = X", false},             {"OnTap2 = Tap2", true},
        // The runtime's rule: ASCII names and ASCII spaces between them.
        {"OnTap2 = Ünite", false},          {"OnClickğ = X", false},        {"OnClick\u00A0= X", false},
        {"\u00A0OnClick = X\u00A0", true},
    };
    for (const Case& c : cases) {
        QString ev, h;
        EXPECT_EQ(ParseEventLine(QString::fromUtf8(c.line), ev, h), c.event) << c.line;
    }
    struct Obj { const char* line; const char* name; };
    // The keyword may be object, inherited or inline in either case, but needs a blank after it.
    // The colon and a name are required, while blanks around the colon are optional. The name
    // stays empty when the line does not parse.
    const Obj objs[] = {{"object Form1: TForm1", "Form1"}, {"  inherited Panel1 : TPanel", "Panel1"},
                        {"inline Frame1:TFrame", "Frame1"}, {"OBJECT B:TB", "B"},
                        {"objectX: T", ""},                 {"object : T", ""},
                        {"object A TA", ""},                {"end", ""}};
    for (const Obj& o : objs) {
        QString name;
        ParseObjectLine(QString::fromLatin1(o.line), name);
        EXPECT_EQ(name, QString::fromLatin1(o.name)) << o.line;
    }
}

TEST(IdeEvents, ExtractKeepsPropertiesAndDropsOwnerless)
{
    TStringList dfm, events;
    // The owner is the last object line seen, and an "end" does not go back to the parent, so
    // OnCreate after Panel1's end is credited to Panel1. OnShow stands before any object: it is
    // removed from the text and recorded nowhere.
    SetL(dfm, {"OnShow = Lost", "object Form1: TForm1", "  object Panel1: TPanel", "    Online = True", "    OnClick = P",
               "  end", "  OnCreate = FormCreate", "end"});
    ExtractEventBindings(&dfm, &events);
    EXPECT_EQ(L(events), QStringList({"Panel1.OnClick = P", "Panel1.OnCreate = FormCreate"}));
    EXPECT_EQ(L(dfm), QStringList({"object Form1: TForm1", "  object Panel1: TPanel", "    Online = True", "  end", "end"}));
}

TEST(IdeEvents, MergeOnlyKnownObjects)
{
    TStringList dfm, events;
    SetL(dfm, {"object Form1: TForm1", "end"});
    // A binding for an unknown object and a line that is no binding are skipped without an error.
    // The remaining name matches despite its case, and blanks around the handler are trimmed.
    SetL(events, {"Ghost.OnClick = G", "no binding here", "form1.OnShow =  S  "});
    MergeEventBindings(&dfm, &events);
    EXPECT_EQ(L(dfm), QStringList({"object Form1: TForm1", "  OnShow = S", "end"}));
}

TEST(IdeEvents, MergeMatchesNamesWithoutCaseAtEveryObjectLine)
{
    TStringList dfm, events;
    // Two object lines differ just in case, and one name has a non-ASCII letter, to show that
    // matching ignores case for both and does not stop at the first hit: BUTTON2 and Button2 each
    // receive B2.
    SetL(dfm, {"object Form1: TForm1", "  object Panel1: TPanel", "    object Button1: TButton", "    end", "  end",
               "  inherited Frame1: TFrame", "    inline Sub: TSub", "    end", "  end", "  object BUTTON2: TButton",
               "  end", "  object Button2: TButton", "  end", "  object \u00C41: TLabel", "  end", "end"});
    // The owner ends at the first dot, so "Panel1.Button1.OnClick" puts "Button1.OnClick = Nested"
    // under Panel1. A blank before the dot, an empty owner and the longer name Button10 match no
    // object and are dropped. Several bindings of one object keep their list order.
    SetL(events, {"button1.OnClick = B1", "Ghost.OnClick = G", "Button2.OnClick = B2", "Panel1.Button1.OnClick = Nested",
                  "Sub.OnShow = S", "frame1.OnEnter = F", "\u00E41.OnClick = U", "Button1.OnMouseDown = B1Down",
                  "Button1 . OnClick = Spaced", ".OnClick = Dot", "Button10.OnClick = B10", "Form1.OnShow = FormShow"});
    MergeEventBindings(&dfm, &events);
    EXPECT_EQ(L(dfm), QStringList({"object Form1: TForm1", "  OnShow = FormShow", "  object Panel1: TPanel",
                                   "    Button1.OnClick = Nested", "    object Button1: TButton", "      OnClick = B1",
                                   "      OnMouseDown = B1Down", "    end", "  end", "  inherited Frame1: TFrame",
                                   "    OnEnter = F", "    inline Sub: TSub", "      OnShow = S", "    end", "  end",
                                   "  object BUTTON2: TButton", "    OnClick = B2", "  end", "  object Button2: TButton",
                                   "    OnClick = B2", "  end", "  object \u00C41: TLabel", "    OnClick = U", "  end",
                                   "end"}));
}

TEST(IdeEvents, GetSetAndRemoveBindings)
{
    TStringList ev;
    // A blank handler means no binding, so nothing is added to the list.
    SetEventBinding(&ev, "Button1", "OnClick", "  ");
    EXPECT_EQ(ev.Count(), 0);
    SetEventBinding(&ev, "Button1", "OnClick", "  Btn1Click  ");
    EXPECT_EQ(L(ev), QStringList({"Button1.OnClick = Btn1Click"}));
    EXPECT_EQ(GetEventBinding(&ev, "BUTTON1", "onclick"), "Btn1Click");
    EXPECT_EQ(GetEventBinding(nullptr, "Button1", "OnClick"), "");
    // With duplicates, setting works on the lowest match and getting returns the highest, which is
    // why One is still read after Four is stored. The replaced line also takes the spelling and
    // spacing of the new call.
    SetL(ev, {"A.OnClick = One", "B.OnClick = Two", "a.onclick=Three"});
    SetEventBinding(&ev, "A", "OnClick", "Four");  // the last match, from below
    EXPECT_EQ(L(ev), QStringList({"A.OnClick = One", "B.OnClick = Two", "A.OnClick = Four"}));
    EXPECT_EQ(GetEventBinding(&ev, "A", "OnClick"), "One");
    // Clearing removes one line per call, so the other duplicate remains.
    SetEventBinding(&ev, "A", "OnClick", "");
    EXPECT_EQ(ev.Count(), 2);
    // The component name is trimmed and compared whole, ignoring case: both Btn lines go, while
    // Btn1, which merely begins with it, stays.
    SetL(ev, {"Btn.OnClick = X", "Btn1.OnClick = Y", "btn.OnShow = Z"});
    RemoveComponentBindings(&ev, " Btn ");
    EXPECT_EQ(L(ev), QStringList({"Btn1.OnClick = Y"}));
    // An empty name removes nothing, so a component without a name cannot wipe the list.
    RemoveComponentBindings(&ev, "");
    EXPECT_EQ(ev.Count(), 1);
    TStringList names;
    SetL(names, {"Btn1"});
    RemoveComponentsBindings(&ev, &names);
    EXPECT_EQ(ev.Count(), 0);
}

TEST(IdeEvents, RenameComponentFollowsDefaultHandlers)
{
    TStringList ev, code;
    // A handler is renamed along with its component when it has the default form, component name
    // plus event name. DoSave was chosen by the user and stays, and Button10 must not be caught by
    // the prefix Button1.
    SetL(ev, {"Button1.OnClick = Button1OnClick", "Button1.OnShow = DoSave", "Button10.OnClick = Button10OnClick"});
    SetL(code, {"procedure Button1OnClick(Sender: TObject);", "begin", "end;", "procedure Button10OnClick;"});
    RenameComponentBindings(&ev, &code, "Button1", "OkButton");
    EXPECT_EQ(L(ev), QStringList({"OkButton.OnClick = OkButtonOnClick", "OkButton.OnShow = DoSave",
                                  "Button10.OnClick = Button10OnClick"}));
    // The procedure header changes together with the binding; otherwise the binding would name a
    // routine that no longer exists.
    EXPECT_EQ(code[0], "procedure OkButtonOnClick(Sender: TObject);");
    EXPECT_EQ(code[3], "procedure Button10OnClick;");
    // A rename that changes just the letter case leaves the bindings as they are.
    RenameComponentBindings(&ev, &code, "okbutton", "OKBUTTON");
    EXPECT_EQ(ev[0], "OkButton.OnClick = OkButtonOnClick");
}

TEST(IdeEvents, HandlerHeaderNeedsWholeName)
{
    TStringList code;
    // The longer name comes first, so a prefix comparison would stop at index 0 instead of going
    // on to index 3.
    SetL(code, {"procedure Button1ClickOld;", "begin", "end;", "  PROCEDURE button1click(Sender: TObject);", "begin",
                "end;"});
    EXPECT_EQ(FindHandlerLine(&code, "Button1Click"), 3);
    EXPECT_EQ(FindHandlerLine(&code, "Button1ClickOld"), 0);
    // Index 0 is a valid result, so callers have to test for -1 and not for zero.
    EXPECT_EQ(FindHandlerLine(&code, ""), -1);
    EXPECT_EQ(FindHandlerLine(nullptr, "X"), -1);
    TStringList ev;
    SetL(ev, {"Button1.OnClick = Button1Click"});
    // Candidates come from the bindings: Button1ClickOld is just as empty but nothing binds it, so
    // it is kept.
    EXPECT_TRUE(RemoveEmptyHandlers(&code, &ev));
    EXPECT_EQ(L(code), QStringList({"procedure Button1ClickOld;", "begin", "end;"}));
    EXPECT_EQ(ev.Count(), 0);
    RenameHandlerInCode(&code, "Button1Click", "Other");
    EXPECT_EQ(code[0], "procedure Button1ClickOld;");
}

TEST(IdeEvents, HandlerEmptinessTable)
{
    // Blank lines, declarations and nested empty blocks do not count as content, but a comment
    // does, so a user's note is not lost. A body without its end counts as not empty, and
    // "endless;" is not taken for an end.
    struct Case { QStringList body; bool empty; };
    const Case cases[] = {
        {{"begin", "", "  ", "end;"}, true},
        {{"begin", "  begin", "  end;", "end;"}, true},
        {{"begin", "  // note", "end;"}, false},
        {{"var", "  i: Integer;", "begin", "end;"}, true},
        {{"begin", "  x := 1;", "end;"}, false},
        {{"begin", "end"}, true},
        {{"begin"}, false},
        {{"begin", "endless;", "end;"}, false},
    };
    for (const Case& c : cases) {
        TStringList code;
        SetL(code, QStringList{"procedure H;"} + c.body);
        EXPECT_EQ(IsHandlerEmpty(&code, "H"), c.empty) << c.body.join('|').toStdString();
    }
    // A handler that is not there is not empty either, so false must not be read as proof that it
    // has code.
    TStringList none;
    EXPECT_FALSE(IsHandlerEmpty(&none, "H"));
}

TEST(IdeEvents, DeleteHandlerTakesSurroundingBlanks)
{
    TStringList code;
    // The inner "end;" closes the nested block, not the procedure, so begin and end have to be
    // counted. The two blanks above and the one below go as well.
    SetL(code, {"", "", "procedure A;", "begin", "  begin", "  end;", "end;", "", "procedure B;", "begin", "end;"});
    EXPECT_TRUE(DeleteHandler(&code, "A"));
    EXPECT_EQ(L(code), QStringList({"procedure B;", "begin", "end;"}));
    EXPECT_FALSE(DeleteHandler(&code, "Missing"));
    // Without a closing end the extent of the routine is unknown, so the call returns false.
    SetL(code, {"procedure C;", "begin"});
    EXPECT_FALSE(DeleteHandler(&code, "C"));
}

TEST(IdeEvents, RemoveEmptyHandlersKeepsBusyOnes)
{
    TStringList code, ev;
    SetL(code, {"procedure A;", "begin", "end;", "", "procedure B;", "begin", "  Beep;", "end;"});
    // Both spellings of A lose their bindings with the routine, B is kept for its Beep line, and a
    // binding with no handler name is left alone.
    SetL(ev, {"X.OnClick = B", "Y.OnClick = a", "Z.OnClick = A", "W.OnClick = "});
    EXPECT_TRUE(RemoveEmptyHandlers(&code, &ev));
    EXPECT_EQ(L(code), QStringList({"procedure B;", "begin", "  Beep;", "end;"}));
    EXPECT_EQ(L(ev), QStringList({"X.OnClick = B", "W.OnClick = "}));
    // With no empty handler left, a second pass reports no change.
    EXPECT_FALSE(RemoveEmptyHandlers(&code, &ev));
}

TEST(IdeEvents, InsertHandlerStub)
{
    TStringList code;
    SetL(code, {"begin", "end."});
    // With no directive at the top the stub starts on the first line, with a blank above and below
    // to separate it from the code.
    EXPECT_TRUE(InsertHandlerStub(&code, "Button1MouseDown", QStringLiteral("TMouseEvent")));
    EXPECT_EQ(L(code), QStringList({"", "procedure Button1MouseDown(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Single);",
                                    "begin", "end;", "", "begin", "end."}));
    // An existing routine is not inserted twice, and a blank name is refused.
    EXPECT_FALSE(InsertHandlerStub(&code, "Button1MouseDown", QStringLiteral("TMouseEvent")));
    EXPECT_FALSE(InsertHandlerStub(&code, "  ", QString()));

    // The stub goes below the directive, which has to stay first. The blank already there is
    // reused here, whereas the class example further down has none and gains one.
    SetL(code, {"//{$FORM TF, F.dfm}", "", "begin", "end."});
    EXPECT_TRUE(InsertHandlerStub(&code, "Move", TTestMouseEvent::MethodTypeInfo()));
    EXPECT_EQ(L(code), QStringList({"//{$FORM TF, F.dfm}", "", "procedure Move(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Single);",
                                    "begin", "end;", "", "begin", "end."}));
    SetL(code, {"{$CLASS TC}", "x"});
    // An unsupported event type still gets a stub, but with Sender as its sole parameter.
    EXPECT_TRUE(InsertHandlerStub(&code, "K", TTestKeyEvent::MethodTypeInfo()));
    EXPECT_EQ(L(code), QStringList({"{$CLASS TC}", "", "procedure K(Sender: TObject);", "begin", "end;", "", "x"}));
    EXPECT_EQ(EventParamsText(QStringLiteral("TMouseMoveEvent")), "Sender: TObject; Shift: TShiftState; X, Y: Single");
    EXPECT_EQ(EventParamsText(static_cast<const TTypeInfo*>(nullptr)), "Sender: TObject");
    // Null type info still yields the Sender parameter text, yet is reported as unsupported, so
    // the two calls answer different questions.
    EXPECT_FALSE(IsSupportedEventType(static_cast<const TTypeInfo*>(nullptr)));
    EXPECT_TRUE(IsSupportedEventType(BuiltinTypes::NotifyEvent()));
    EXPECT_FALSE(IsSupportedEventType(TTestKeyEvent::MethodTypeInfo()));
}

TEST(IdeEvents, DefaultEventNameByClass)
{
    TButton button;
    // The edit inherits OnClick from TControl, but the OnChange of its nearer ancestor wins.
    TEdit edit;
    TForm1 form;
    TOddThing odd;
    TSilent silent;
    EXPECT_EQ(DefaultEventName(&button), "OnClick");
    EXPECT_EQ(DefaultEventName(&edit), "OnChange");
    EXPECT_EQ(DefaultEventName(&form), "OnCreate");
    EXPECT_EQ(DefaultEventName(&odd), "OnMouseUp");  // OnHidden is public only, OnKey unsupported
    EXPECT_EQ(DefaultEventName(&silent), "");
    EXPECT_EQ(DefaultEventName(nullptr), "");
    EXPECT_EQ(DefaultHandlerName("Button1", "OnClick"), "Button1OnClick");
    EXPECT_EQ(EventBindingKey("Button1", "OnClick"), "Button1.OnClick");
}

TEST(IdeEvents, LoadAndEffectiveBindings)
{
    TStringList dfm, ev, out;
    SetL(dfm, kFiveLines);
    LoadEventsFromDesign(&dfm, &ev);
    EXPECT_EQ(dfm.Count(), 5);  // the design keeps its event lines
    EXPECT_EQ(ev.Count(), 1);
    SetL(ev, {"Other.OnClick = O"});
    // The existing entry stays and the design's Button1 binding is not added, so edits in the list
    // are not overwritten by reloading.
    LoadEventsFromDesign(&dfm, &ev);  // only into an empty list
    EXPECT_EQ(ev[0], "Other.OnClick = O");
    // A list with entries is used as it stands. Once it is empty, the design's own event lines are
    // read instead, as the next check shows.
    EffectiveEventBindings(&dfm, &ev, &out);
    EXPECT_EQ(L(out), L(ev));
    ev.Clear();
    EffectiveEventBindings(&dfm, &ev, &out);
    EXPECT_EQ(L(out), QStringList({"Button1.OnClick = Button1Click"}));
    // With neither source left, the output is emptied, so the result of the previous call does not
    // linger.
    dfm.Clear();
    EffectiveEventBindings(&dfm, &ev, &out);
    EXPECT_EQ(out.Count(), 0);
}

} // namespace
