// The UI classes are reachable through reflection by name, as form texts and scripts need.
#include "platform/typeinfo/rtti.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Looks up classes and properties by their text names and checks the results against the typed
// accessors. A form is created from its class entry, then written through the property functions;
// a plain control shows the nested case. Event properties and stored defaults are checked last.
TEST(UiRegistration, ClassesAndPublishedPropertiesAreFoundByName) {
  for (const char* name : {"TFmxObject", "TControl", "TForm", "TApplication", "TScreen", "TPosition", "TBounds",
                           "TBrushObject", "TStyleBook"})
    EXPECT_NE(GetClass(QLatin1String(name)), nullptr) << name;

  // The unique_ptr owns the instance; form below is a borrowed view of it and must not be deleted.
  std::unique_ptr<TObject> obj(GetClass(QStringLiteral("TForm"))->CreateInstance(nullptr));
  auto* form = dynamic_cast<TForm*>(obj.get());
  ASSERT_NE(form, nullptr);
  SetPropValue(form, QStringLiteral("Caption"), Variant(QStringLiteral("Main")));
  SetPropValue(form, QStringLiteral("Width"), Variant(320.0));
  EXPECT_EQ(form->Caption(), QStringLiteral("Main"));
  EXPECT_FLOAT_EQ(form->Width(), 320);

  // Nested persistents (Position.X) are reached through their own class; a form's Position
  // is where it goes when shown.
  TControl control;
  // Position on a control is an object with its own class, so X is set on control.Position() and
  // not on the control. On a form the same name is an enumeration, set by SetEnumProp further
  // down.
  const TPropertyInfo* pos = GetPropInfo(&control, QStringLiteral("Position"));
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->PropertyClass(), TPosition::StaticClass());
  SetPropValue(control.Position(), QStringLiteral("X"), Variant(12.0));
  EXPECT_FLOAT_EQ(control.Position()->X(), 12);
  // The write through reflection must reach the Qt widget too, not just the stored value.
  EXPECT_EQ(control.Peer()->x(), 12);
  SetEnumProp(form, QStringLiteral("Position"), QStringLiteral("ScreenCenter"));
  EXPECT_EQ(form->FormPosition(), poScreenCenter);

  SetEnumProp(form, QStringLiteral("Align"), QStringLiteral("Client"));
  EXPECT_EQ(form->Align(), TAlignLayout::Client);
  const TPropertyInfo* click = GetPropInfo(form, QStringLiteral("OnClick"));
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->Type->Name(), QStringLiteral("TNotifyEvent"));
  EXPECT_EQ(click->Visibility, TMemberVisibility::mvPublished);
  EXPECT_EQ(GetPropInfo(form, QStringLiteral("OnClose"))->Type->Name(), QStringLiteral("TCloseEvent"));
  EXPECT_EQ(GetPropInfo(&control, QStringLiteral("Visible"))->Default.VBoolean(), true);
  EXPECT_EQ(GetPropInfo(form, QStringLiteral("Visible"))->Default.VBoolean(), false);  // forms start hidden
}
