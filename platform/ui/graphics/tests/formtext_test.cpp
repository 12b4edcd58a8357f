// The drawing types in form text: colour and cursor identifiers, nested brushes and text
// settings, bitmaps as PNG data, path text; read back unchanged, bad values reported.
#include "platform/objtext/objparser.h"
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/graphics/multiresbitmap.h"
#include "platform/ui/graphics/pathdata.h"
#include "platform/ui/graphics/streaming.h"
#include "platform/ui/graphics/textsettings.h"

#include <gtest/gtest.h>

// A component that owns one object of each streamed drawing type, plus a cursor and a colour held
// as plain values. The tests change it, write it as text and compare what comes back. It owns its
// parts through unique_ptr and hands out plain pointers, which stay valid as long as the shape
// lives.
class TDrawTestShape : public TComponent {
  QV_OBJECT(TDrawTestShape)
  explicit TDrawTestShape(TComponent* owner = nullptr) : TComponent(owner) {}
  TBrush* Fill() const { return FFill.get(); }
  TStrokeBrush* Stroke() const { return FStroke.get(); }
  TTextSettings* TextSettings() const { return FText.get(); }
  TPathData* Data() const { return FData.get(); }
  TMultiResBitmap* MultiResBitmap() const { return FImages.get(); }
  // Public because the registration below binds the field itself for both reading and writing; the
  // object properties have a getter alone and are filled in place.
  TCursor FCursor = crDefault;
  TAlphaColor FColor = TAlphaColors::Null;

private:
  // The starting colour also acts as the default: an untouched shape writes no Fill.Color line,
  // and a bad value in the text leaves this colour standing.
  std::unique_ptr<TBrush> FFill = std::make_unique<TBrush>(TBrushKind::Solid, 0xFFE0E0E0);
  std::unique_ptr<TStrokeBrush> FStroke = std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFF000000);
  std::unique_ptr<TTextSettings> FText = std::make_unique<TTextSettings>();
  std::unique_ptr<TPathData> FData = std::make_unique<TPathData>();
  std::unique_ptr<TMultiResBitmap> FImages = std::make_unique<TMultiResBitmap>();
};

// The order of these entries is the order of the lines in the written text, which the tests
// compare literally. As() names the type whose identifiers are used, so the cursor is written as
// crHandPoint rather than -21, and a value equal to Default() is not written.
QV_CLASS(TDrawTestShape, TComponent)
  .Factory(ComponentFactory<TDrawTestShape>())
  .Property("Fill", &TDrawTestShape::Fill).Published()
  .Property("Stroke", &TDrawTestShape::Stroke).Published()
  .Property("TextSettings", &TDrawTestShape::TextSettings).Published()
  .Property("Data", &TDrawTestShape::Data).Published()
  .Property("MultiResBitmap", &TDrawTestShape::MultiResBitmap).Published()
  .Property("Cursor", &TDrawTestShape::FCursor, &TDrawTestShape::FCursor).Published().As("TCursor").Default(int(crDefault))
  .Property("Color", &TDrawTestShape::FColor, &TDrawTestShape::FColor).Published().As("TAlphaColor").Default(0)
QV_END_CLASS

namespace {

// Converts to std::string so that gtest prints readable text when a comparison fails.
std::string S(const QString& s) { return s.toStdString(); }

QString Write(TComponent* c, TObjUnknownStore* store = nullptr) {
  TObjTextWriter w;
  // A fixed line break keeps the expected texts the same on every platform.
  w.LineBreak = QStringLiteral("\n");
  w.UnknownStore = store;
  return w.WriteComponent(c);
}

std::unique_ptr<TComponent> Read(const QString& text, TObjUnknownStore* store = nullptr,
                                 QStringList* errors = nullptr) {
  TObjTextReader r;
  r.UnknownStore = store;
  // With a list given, each message is collected and the error marked as handled, so reading goes
  // on to the next line. Without one, no handler is set.
  if (errors)
    r.OnError = [errors](const TObjReadError& e, bool& handled) {
      errors->append(e.Message);
      handled = true;
    };
  // No owner is passed, so the returned pointer is the one thing that frees the component.
  return std::unique_ptr<TComponent>(r.ReadComponent(text, nullptr));
}

}  // namespace

TEST(GraphicsFormText, DefaultsWriteNothing) {
  EnsureGraphicsStreaming();
  TDrawTestShape s;
  s.SetName(QStringLiteral("Shape1"));
  // Nothing has been changed apart from the name, so none of the nested objects may add a line.
  EXPECT_EQ(S(Write(&s)), "object Shape1: TDrawTestShape\nend\n");
}

TEST(GraphicsFormText, IdentifiersNestedSettingsAndRoundTrip) {
  TDrawTestShape s;
  s.SetName(QStringLiteral("Shape1"));
  s.Fill()->SetColor(TAlphaColors::White);
  s.Stroke()->SetColor(0xFF1F61B0);
  s.Stroke()->SetThickness(2);
  s.Stroke()->SetCap(TStrokeCap::Round);
  s.TextSettings()->Font()->SetSize(13);
  s.TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  s.TextSettings()->SetHorzAlign(TTextAlign::Center);
  s.TextSettings()->SetFontColor(0xFF0F172A);
  s.FCursor = crHandPoint;
  // This is the default, so the expected text has no Color line.
  s.FColor = TAlphaColors::Null;
  s.Data()->SetData(QStringLiteral("M 0 0 L 10 0 L 10 10 Z"));
  const QString text = Write(&s);
  // Nested objects appear as dotted paths, and just the changed values are listed. Colours with a
  // name use it, the others are written in hex.
  EXPECT_EQ(S(text), S(QStringLiteral("object Shape1: TDrawTestShape\n"
                                 "  Fill.Color = claWhite\n"
                                 "  Stroke.Color = xFF1F61B0\n"
                                 "  Stroke.Thickness = 2\n"
                                 "  Stroke.Cap = Round\n"
                                 "  TextSettings.Font.Size = 13\n"
                                 "  TextSettings.Font.Style = [fsBold]\n"
                                 "  TextSettings.FontColor = xFF0F172A\n"
                                 "  TextSettings.HorzAlign = Center\n"
                                 "  Data.Data = 'M 0 0 L 10 0 L 10 10 Z'\n"
                                 "  Cursor = crHandPoint\n"
                                 "end\n")));
  auto back = Read(text);
  auto* shape = dynamic_cast<TDrawTestShape*>(back.get());
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Fill()->Color(), TAlphaColors::White);
  EXPECT_EQ(shape->Stroke()->Color(), 0xFF1F61B0u);
  EXPECT_EQ(shape->FCursor, crHandPoint);
  EXPECT_EQ(shape->TextSettings()->HorzAlign(), TTextAlign::Center);
  // Writing the copy again compares all the written properties at once, including those not
  // checked singly above.
  EXPECT_EQ(S(Write(shape)), S(text));
}

TEST(GraphicsFormText, ReadsIntegersForIdentifierTypes) {
  // As a 32-bit value, -1 is 0xFFFFFFFF, opaque white. Numbers are accepted when reading, but
  // writing turns them back into identifiers, as the last check shows.
  auto c = Read(QStringLiteral("object S: TDrawTestShape\n  Fill.Color = -1\n  Cursor = -21\n  Color = $FF00FF00\nend\n"));
  auto* s = dynamic_cast<TDrawTestShape*>(c.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FCursor, crHandPoint);
  EXPECT_EQ(s->FColor, TAlphaColors::Lime);
  EXPECT_EQ(S(Write(s)), "object S: TDrawTestShape\n  Fill.Color = claWhite\n  Cursor = crHandPoint\n  Color = claLime\nend\n");
}

TEST(GraphicsFormText, GradientsAndBitmapsAsPng) {
  TDrawTestShape s;
  s.SetName(QStringLiteral("S"));
  s.Fill()->SetKind(TBrushKind::Gradient);
  // Changes one point of the gradient's default set, which is enough for the list of points to be
  // written.
  s.Fill()->Gradient()->Point(1)->SetColor(TAlphaColors::Red);
  s.Stroke()->SetKind(TBrushKind::Bitmap);
  s.Stroke()->Bitmap()->Bitmap()->SetSize(3, 2);
  s.Stroke()->Bitmap()->Bitmap()->Clear(TAlphaColors::Blue);
  s.Stroke()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
  // The 2 is a scale: after reading back, ItemByScale(2) finds the same 4 pixel wide bitmap.
  s.MultiResBitmap()->Bitmaps(2)->SetSize(4, 4);
  const QString text = Write(&s);
  EXPECT_TRUE(text.contains(QStringLiteral("Fill.Kind = Gradient\n"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Fill.Gradient.Points = <"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Color = claRed"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Stroke.Bitmap.Bitmap.PNG = {"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("Stroke.Bitmap.WrapMode = TileStretch"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("MultiResBitmap = <"))) << qPrintable(text);
  // Parsing without building a component gives access to the raw bytes behind the braces, so the
  // stored format can be checked by its signature.
  const TObjNode node = ParseObjectText(text);
  ASSERT_NE(node.FindProperty(QStringLiteral("Stroke.Bitmap.Bitmap.PNG")), nullptr);
  EXPECT_TRUE(node.FindProperty(QStringLiteral("Stroke.Bitmap.Bitmap.PNG"))->Value.Bytes.startsWith("\x89PNG"));

  auto back = Read(text);
  auto* b = dynamic_cast<TDrawTestShape*>(back.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Stroke()->Bitmap()->Bitmap()->Width(), 3);
  EXPECT_EQ(b->Stroke()->Bitmap()->Bitmap()->Pixel(1, 1), TAlphaColors::Blue);
  EXPECT_EQ(b->Fill()->Gradient()->Point(1)->Color(), TAlphaColors::Red);
  EXPECT_EQ(b->MultiResBitmap()->ItemByScale(2)->Width(), 4);
  // This includes the image data, so encoding a decoded picture again must give the same bytes.
  EXPECT_EQ(S(Write(b)), S(text));
}

TEST(GraphicsFormText, BadValuesAreReportedAndUnknownLinesKept) {
  TObjUnknownStore store;
  QStringList errors;
  // Six lines cannot be applied: five hold bad values and one names an unknown property. The good
  // line comes last to show that reading continues after them.
  const QString text = QStringLiteral(
      "object S: TDrawTestShape\n"
      "  Fill.Color = claNotAColour\n"
      "  Cursor = crPointyHand\n"
      "  Stroke.Bitmap.Bitmap.PNG = {0011223344}\n"
      "  Data.Data = 'M 0 0 K'\n"
      "  TextSettings.HorzAlign = Middle\n"
      "  Fill.Shine = 3\n"
      "  Stroke.Thickness = 3\n"
      "end\n");
  auto c = Read(text, &store, &errors);
  auto* s = dynamic_cast<TDrawTestShape*>(c.get());
  ASSERT_NE(s, nullptr);
  // Stops here if the count is wrong, because the checks below index into the list.
  ASSERT_EQ(errors.size(), 6) << qPrintable(errors.join(QLatin1Char('\n')));
  EXPECT_EQ(errors[0], QStringLiteral("Line 2: Error reading S.Fill.Color: Invalid property value ('claNotAColour' is not a value of TAlphaColor)"));
  EXPECT_EQ(errors[1], QStringLiteral("Line 3: Error reading S.Cursor: Invalid property value ('crPointyHand' is not a value of TCursor)"));
  EXPECT_EQ(errors[2], QStringLiteral("Line 4: Error reading S.Stroke.Bitmap.Bitmap.PNG: Invalid property value (Unsupported or invalid image data)"));
  // Positions also count from 1: in "M 0 0 K" the unknown command K is the seventh character. Just
  // the start is compared, leaving the rest of the message free.
  EXPECT_TRUE(errors[3].startsWith(QStringLiteral("Line 5: Error reading S.Data.Data: Invalid property value (Invalid path data at position 7")));
  // The unknown property is reported as an error even though the store also keeps its line.
  EXPECT_TRUE(errors[5].contains(QStringLiteral("Property Fill.Shine does not exist")));
  // The good line still applies; the bad ones leave their defaults; the unknown one comes back.
  EXPECT_EQ(s->Stroke()->Thickness(), 3);
  EXPECT_EQ(s->Fill()->Color(), 0xFFE0E0E0u);
  EXPECT_EQ(s->FCursor, crDefault);
  // The same store must be given to reader and writer: the shape itself has no place for the
  // unknown line.
  EXPECT_TRUE(Write(s, &store).contains(QStringLiteral("  Fill.Shine = 3\n")));
}
