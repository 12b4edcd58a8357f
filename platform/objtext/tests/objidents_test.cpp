// Identifier maps of integer types, defined binary properties, and inherited blocks that name
// a component of another class.
#include "platform/objtext/objidents.h"
#include "platform/objtext/objparser.h"
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The local static registers the alias on the first call and returns the same pointer afterwards,
// so the identifier map and the Shade property refer to one type.
const TTypeInfo* ShadeType() {
  static const TTypeInfo* t = RegisterAliasType(QStringLiteral("TTestShade"), BuiltinTypes::Cardinal());
  return t;
}
// Named before any class description asks for it.
[[maybe_unused]] const TTypeInfo* gShade = ShadeType();

}  // namespace

// A component with an identifier-mapped integer and a binary blob of its own.
class TTestSwatch : public TComponent {
  QV_OBJECT(TTestSwatch)
  using TComponent::TComponent;
  quint32 FShade = 0;
  int FPlain = 0;
  bool FFlag = false;
  bool FOn = true;
  QByteArray Blob;
  QStringList Lines;
};

// As gives Shade the alias type, while Plain keeps the ordinary integer type and so accepts no
// identifiers. Flag and On have opposite defaults, which lets a test see both False and True being
// written.
QV_CLASS(TTestSwatch, TComponent)
  .Factory(ComponentFactory<TTestSwatch>())
  .Property("Shade", &TTestSwatch::FShade, &TTestSwatch::FShade).Published().As("TTestShade").Default(0)
  .Property("Plain", &TTestSwatch::FPlain, &TTestSwatch::FPlain).Published().Default(0)
  .Property("Flag", &TTestSwatch::FFlag, &TTestSwatch::FFlag).Published().Default(false)
  .Property("On", &TTestSwatch::FOn, &TTestSwatch::FOn).Published().Default(true)
QV_END_CLASS

namespace {

// Adds what the class description does not cover: names for shades, a binary property and a string
// list property. Tests that use these call it first, so they do not depend on another test having
// run.
void RegisterSwatchStreaming() {
  (void)ShadeType();
  // Any value but these two leaves ident as it was, so the result depends on ident being empty on
  // entry. False means the value has no name.
  RegisterObjIdentMap(ShadeType(), TObjIdentMap{[](qint64 v, QString& ident) {
                                                  // v has 64 bits, so the highest shade arrives as
                                                  // 4294967295 and not as -1.
                                                  if (v == 0xFFFFFFFF) ident = QStringLiteral("shWhite");
                                                  else if (v == 1) ident = QStringLiteral("shOne");
                                                  return !ident.isEmpty();
                                                },
                                                [](const QString& ident, qint64& v) {
                                                  // shWhite matches in any letter case, shOne only as
                                                  // spelled here. An unmatched name returns false and
                                                  // leaves v unchanged.
                                                  if (ident.compare(QLatin1String("shWhite"), Qt::CaseInsensitive) == 0) v = 0xFFFFFFFF;
                                                  else if (ident == QLatin1String("shOne")) v = 1;
                                                  else return false;
                                                  return true;
                                                }});
  RegisterObjBinaryProperty(TTestSwatch::StaticClass(),
                            TObjBinaryProperty{QStringLiteral("Blob"),
                                               [](const TObject* o, QByteArray& data) {
                                                 data = static_cast<const TTestSwatch*>(o)->Blob;
                                                 // False for an empty blob leaves the property out of
                                                 // the text.
                                                 return !data.isEmpty();
                                               },
                                               [](TObject* o, const QByteArray& data) {
                                                 // Throwing is how a setter refuses data: the reader
                                                 // turns the exception text into the detail of its
                                                 // own error. It happens before the assignment, so
                                                 // the old Blob stays.
                                                 if (data.startsWith("\xEE")) throw EConvertError(QStringLiteral("bad blob"));
                                                 static_cast<TTestSwatch*>(o)->Blob = data;
                                               }});
  // Lines is not a published property, so the dotted name is registered as a whole rather than
  // followed as a path.
  RegisterObjListProperty(TTestSwatch::StaticClass(),
                          TObjListProperty{QStringLiteral("Lines.Strings"),
                                           [](const TObject* o, QStringList& items) {
                                             items = static_cast<const TTestSwatch*>(o)->Lines;
                                             return !items.isEmpty();
                                           },
                                           [](TObject* o, const QStringList& items) { static_cast<TTestSwatch*>(o)->Lines = items; }});
}

// Reads and writes through one store, so what a read kept as unknown appears in a later write.
// Store and Errors gather over several reads; the reader and writer are made anew for each call.
struct Reading {
  TObjUnknownStore Store;
  QStringList Errors;
  std::unique_ptr<TComponent> Read(const QString& text) {
    TObjTextReader r;
    r.UnknownStore = &Store;
    r.OnError = [this](const TObjReadError& e, bool& handled) {
      Errors.append(e.Message);
      // Marking the problem as handled lets the read go on, so one text can yield several
      // messages.
      handled = true;
    };
    // Read without an owner, so the returned pointer is what frees the component.
    return std::unique_ptr<TComponent>(r.ReadComponent(text, nullptr));
  }
  std::string Write(TComponent* c) {
    TObjTextWriter w;
    w.UnknownStore = &Store;
    w.LineBreak = QStringLiteral("\n");
    return w.WriteComponent(c).toStdString();
  }
};

}  // namespace

TEST(ObjIdents, IntegersWriteAsIdentifiersAndReadEitherWay) {
  RegisterSwatchStreaming();
  Reading r;
  // The lower-case name is read, but the output below has the spelling from the map.
  auto c = r.Read(QStringLiteral("object S: TTestSwatch\n  Shade = shwhite\n  Plain = 3\nend\n"));
  auto* s = dynamic_cast<TTestSwatch*>(c.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FShade, 0xFFFFFFFFu);
  EXPECT_EQ(r.Write(s), "object S: TTestSwatch\n  Shade = shWhite\n  Plain = 3\nend\n");
  // Values without a name stay integers; signed spellings of 32-bit unsigned values fit.
  for (auto [text, value] : {std::pair{"2", 2u}, {"$10", 16u}, {"-1", 0xFFFFFFFFu}, {"shOne", 1u}}) {
    // For example, $10 is hexadecimal 16, and -1 wraps to 0xFFFFFFFF in the unsigned field.
    auto d = r.Read(QStringLiteral("object S: TTestSwatch\n  Shade = %1\nend\n").arg(QLatin1String(text)));
    EXPECT_EQ(dynamic_cast<TTestSwatch*>(d.get())->FShade, value) << text;
  }
  EXPECT_TRUE(r.Errors.isEmpty());
}

TEST(ObjIdents, UnknownIdentifiersAndBadBlobsAreReported) {
  RegisterSwatchStreaming();
  Reading r;
  auto c = r.Read(QStringLiteral("object S: TTestSwatch\n  Shade = shPurple\n  Plain = shOne\n  Blob = {EE00}\n"
                                 "  Blob.Part = 1\nend\n"));
  ASSERT_EQ(r.Errors.size(), 4);
  EXPECT_EQ(r.Errors[0], QStringLiteral("Line 2: Error reading S.Shade: Invalid property value ('shPurple' is not a value of TTestShade)"));
  EXPECT_EQ(r.Errors[1], QStringLiteral("Line 3: Error reading S.Plain: Invalid property value ('shOne' is not a value of Integer)"));
  EXPECT_EQ(r.Errors[2], QStringLiteral("Line 4: Error reading S.Blob: Invalid property value (bad blob)"));
  EXPECT_TRUE(r.Errors[3].contains(QStringLiteral("Property Blob.Part does not exist")));
}

TEST(ObjIdents, StringListPropertiesRoundTrip) {
  RegisterSwatchStreaming();
  Reading r;
  TTestSwatch s;
  s.SetName(QStringLiteral("S"));
  // Covers a quote, which is doubled in the text, and an empty last item, which must survive as a
  // pair of quotes.
  s.Lines = QStringList{QStringLiteral("first"), QStringLiteral("it's"), QString()};
  const std::string text = r.Write(&s);
  EXPECT_EQ(text, "object S: TTestSwatch\n  Lines.Strings = (\n    'first'\n    'it''s'\n    '')\nend\n");
  auto back = r.Read(QString::fromStdString(text));
  EXPECT_EQ(dynamic_cast<TTestSwatch*>(back.get())->Lines, s.Lines);
  EXPECT_EQ(r.Write(back.get()), text);
  auto bad = r.Read(QStringLiteral("object S: TTestSwatch\n  Lines.Strings = (\n    'a'\n    12)\n  Blob = 'x'\nend\n"));
  ASSERT_EQ(r.Errors.size(), 2);
  EXPECT_EQ(r.Errors[0], QStringLiteral("Line 2: Error reading S.Lines.Strings: Invalid property value (a list of strings expected)"));
  EXPECT_EQ(r.Errors[1], QStringLiteral("Line 5: Error reading S.Blob: Invalid property value (binary data expected)"));
  // A refused list is not applied in part: the valid 'a' is dropped too.
  EXPECT_TRUE(dynamic_cast<TTestSwatch*>(bad.get())->Lines.isEmpty());
}

// Booleans that differ from their defaults are written by name, True as well as False.
TEST(ObjWriter, BooleansAwayFromTheirDefaults) {
  // No streaming registration is needed: Blob and Lines stay empty, so the output is the same
  // whether or not an earlier test registered them.
  Reading r;
  TTestSwatch s;
  s.SetName(QStringLiteral("S"));
  EXPECT_EQ(r.Write(&s), "object S: TTestSwatch\nend\n");
  s.FFlag = true;
  s.FOn = false;
  const std::string text = r.Write(&s);
  EXPECT_EQ(text, "object S: TTestSwatch\n  Flag = True\n  On = False\nend\n");
  auto back = r.Read(QString::fromStdString(text));
  auto* b = dynamic_cast<TTestSwatch*>(back.get());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->FFlag);
  EXPECT_FALSE(b->FOn);
  EXPECT_EQ(r.Write(b), text);
}

TEST(ObjIdents, BinaryPropertiesRoundTrip) {
  RegisterSwatchStreaming();
  Reading r;
  TTestSwatch s;
  s.SetName(QStringLiteral("S"));
  EXPECT_EQ(r.Write(&s), "object S: TTestSwatch\nend\n");  // nothing to write: left out
  s.Blob = QByteArray("\x01\x02\x03", 3);
  const std::string text = r.Write(&s);
  EXPECT_EQ(text, "object S: TTestSwatch\n  Blob = {\n    010203}\nend\n");
  auto back = r.Read(QString::fromStdString(text));
  EXPECT_EQ(dynamic_cast<TTestSwatch*>(back.get())->Blob, s.Blob);
  EXPECT_EQ(r.Write(back.get()), text);
  // The lookup ignores letter case. It also follows the class registered: the base class on the
  // next line does not see the property.
  EXPECT_NE(FindObjDefinedProperty(TTestSwatch::StaticClass(), QStringLiteral("BLOB")), nullptr);
  EXPECT_EQ(FindObjDefinedProperty(TComponent::StaticClass(), QStringLiteral("Blob")), nullptr);
}

// Two inherited blocks of one name, the first of an unknown class: the second creates the
// component, the first stays a kept block of its own, and what is written reads back the same.
TEST(ObjInherited, ABlockOfAnotherClassIsNotMergedIntoTheComponent) {
  // The root has a class but no name, and the last inner block sits on one line, so the parser
  // cannot rely on line breaks between tokens.
  const QString input = QStringLiteral("object TComponent\ninherited C1:d\nend\ninherited C1:TComponent[0]end\nend\n");
  Reading r;
  auto first = r.Read(input);
  ASSERT_NE(first, nullptr);
  // The first write may lay the text out differently from the input, so stability is judged from
  // this text onwards.
  const std::string once = r.Write(first.get());
  auto second = r.Read(QString::fromStdString(once));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(r.Write(second.get()), once);
  EXPECT_NE(once.find("inherited C1: d"), std::string::npos) << once;
  EXPECT_NE(second->FindComponent(QStringLiteral("C1")), nullptr);
}

TEST(ObjInherited, ABlockOfTheComponentsClassContinuesIt) {
  Reading r;
  TComponent root;
  root.SetName(QStringLiteral("Root"));
  // Owned by root and already present when the text is read, as a component from an ancestor form
  // would be.
  auto* s = new TTestSwatch(&root);
  s->SetName(QStringLiteral("S"));
  // This reader has neither a store nor an error handler, so a problem in the text would throw and
  // fail the test.
  TObjTextReader reader;
  reader.ReadRootComponent(QStringLiteral("inherited Root: TComponent\n  inherited S: TTestSwatch\n    Plain = 7\n  end\nend\n"), &root);
  EXPECT_EQ(s->FPlain, 7);
  EXPECT_EQ(root.ComponentCount(), 1);
}
