// A loaded Form1 in a designer with an inspector frame on an offscreen form, and the inspector's
// events counted.
#pragma once

#include "ide/designer/tests/designer_fixture.h"
#include "ide/designer/views/frameinspector.h"
#include "platform/kit/kitgrid.h"

// GoogleTest builds a new fixture for every test, so the counters, the Created list and the loaded
// form start fresh each time.
class InspectorTest : public DesignerTest {
protected:
  InspectorTest() {
    // The design text has to be set before Load reads it, and the frame is built after both.
    SetDesign(FormDesignTemplate("Form1"));
    Load();
    Frame = new TFrameInspector(InspectorHost.get());
    Frame->SetParent(InspectorHost.get());
    InspectorHost->SetBounds(0, 0, 300, 500);
    Frame->SetBounds(0, 0, 300, 500);
    Frame->OnBeforeEdit = [this](TObject*) { ++BeforeEdits; };
    Frame->OnChanged = [this](TObject*) { ++Changes; };
    Frame->OnEventCreate = [this](TObject*, const QString& o, const QString& e, const QString& h) {
      Created << (o + QLatin1Char('.') + e + QLatin1Char('=') + h);
    };
  }
  // The form owns the frame, so this frees both while Created and the counters, which the frame's
  // callbacks capture, still exist.
  ~InspectorTest() override { InspectorHost.reset(); }

  TControl* Place(const char* cls, float x = 40, float y = 40) {
    TControl* c = Designer->PlaceControl(QString::fromLatin1(cls), {x, y});
    EXPECT_TRUE(c) << cls;
    return c;
  }
  // Doc goes along with the object, so edits made in the frame can mark it dirty.
  void Show(TFmxObject* AObj) { Frame->ShowObject(AObj, &Doc); }
  QString Row(const char* name) const { return Frame->PropertyValue(QString::fromLatin1(name)); }
  bool HasRow(const char* name) const { return Frame->PropertyRow(QString::fromLatin1(name)) >= 0; }
  // Opens the row's text editor, types and presses Enter.
  void TypeInto(const char* name, const QString& text) {
    const int row = Frame->PropertyRow(QString::fromLatin1(name));
    ASSERT_GE(row, 0) << name;
    // A failed ASSERT leaves just this helper, and the calling test runs on.
    Frame->OpenEditor(row);
    ASSERT_EQ(Frame->OpenEditorKind(), ekText) << name;
    Frame->OverlayEdit()->SetText(text);
    Frame->OverlayEditKey(true);
  }
  void Open(const char* name) {
    const int row = Frame->PropertyRow(QString::fromLatin1(name));
    ASSERT_GE(row, 0) << name;
    Frame->OpenEditor(row);
  }

  std::unique_ptr<TForm> InspectorHost = std::make_unique<TForm>(nullptr);
  TFrameInspector* Frame = nullptr;
  // BeforeEdits counts announcements made ahead of an edit, Changes the finished edits.
  int BeforeEdits = 0, Changes = 0;
  QStringList Created;
};
