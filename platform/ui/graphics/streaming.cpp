/*
 * Registers how the drawing types appear in form text: names for colours and cursors, PNG data for
 * bitmaps, and a number list for custom dashes. Each registration hands the streaming layer a pair
 * of callbacks, one for writing and one for reading. A writer returns false when it has nothing to
 * offer, and a reader of names returns false for an unknown one. A constant at the end of the code
 * triggers the registration at program start.
 */
#include "platform/ui/graphics/streaming.h"

#include "platform/objtext/objidents.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/graphics/multiresbitmap.h"

void EnsureGraphicsStreaming() {
  // A local static runs its initializer once, even when several threads or other static objects
  // get here first. The initializer must not construct a type whose constructor calls this
  // function, because re-entering it is undefined behaviour.
  static const bool done = [] {
    (void)CursorType();
    RegisterObjIdentMap(BuiltinTypes::AlphaColor(),
                        TObjIdentMap{[](qint64 v, QString& ident) {
                                       // Keeps the low 32 bits, so a colour that arrives as the
                                       // negative number -1 is still 0xFFFFFFFF.
                                       ident = AlphaColorToIdent(TAlphaColor(quint32(v)));
                                       return true;
                                     },
                                     [](const QString& ident, qint64& v) {
                                       TAlphaColor c = 0;
                                       // The output is left untouched when the text names no
                                       // colour.
                                       if (!IdentToAlphaColor(ident, c)) return false;
                                       v = qint64(c);
                                       return true;
                                     }});
    RegisterObjIdentMap(CursorType(), TObjIdentMap{[](qint64 v, QString& ident) {
                                                     ident = CursorToIdent(TCursor(v));
                                                     // Unlike a colour, a cursor number can lack a name;
                                                     // an empty result is reported as false.
                                                     return !ident.isEmpty();
                                                   },
                                                   [](const QString& ident, qint64& v) {
                                                     TCursor c = 0;
                                                     if (!IdentToCursor(ident, c)) return false;
                                                     v = c;
                                                     return true;
                                                   }});
    auto writePng = [](const TBitmap* b, QByteArray& data) {
      // An absent or empty bitmap has no picture to encode, so no data is produced for it.
      if (!b || b->IsEmpty()) return false;
      data = b->SaveToData("PNG");
      return true;
    };
    // The callbacks outlive this initializer, so they hold writePng by value; a reference would
    // dangle once it returns.
    RegisterObjBinaryProperty(TBitmap::StaticClass(),
                              TObjBinaryProperty{QStringLiteral("PNG"),
                                                 [writePng](const TObject* o, QByteArray& data) {
                                                   return writePng(dynamic_cast<const TBitmap*>(o), data);
                                                 },
                                                 [](TObject* o, const QByteArray& data) {
                                                   // An object of another class is ignored, while
                                                   // errors from decoding the data pass on to the
                                                   // reader.
                                                   if (auto* b = dynamic_cast<TBitmap*>(o)) b->LoadFromData(data);
                                                 }});
    // The item has no pixels of its own; both directions are forwarded to the bitmap it owns.
    RegisterObjBinaryProperty(TBitmapItem::StaticClass(),
                              TObjBinaryProperty{QStringLiteral("PNG"),
                                                 [writePng](const TObject* o, QByteArray& data) {
                                                   auto* it = dynamic_cast<const TBitmapItem*>(o);
                                                   return it && writePng(it->Bitmap(), data);
                                                 },
                                                 [](TObject* o, const QByteArray& data) {
                                                   if (auto* it = dynamic_cast<TBitmapItem*>(o)) it->Bitmap()->LoadFromData(data);
                                                 }});
    // A custom dash pattern: "Stroke.CustomDash = ( 4 2 1 2 )", written while there is one.
    RegisterObjDefinedProperty(
        TStrokeBrush::StaticClass(),
        TObjDefinedProperty{QStringLiteral("CustomDash"),
                            [](const TObject* o, TObjValue& v) {
                              auto* s = dynamic_cast<const TStrokeBrush*>(o);
                              // Without a custom pattern nothing is written, so a brush with none
                              // leaves no entry in the text.
                              if (!s || s->CustomDash().isEmpty()) return false;
                              // Starts from a blank value so that nothing the caller left in it
                              // mixes with the list.
                              v = TObjValue();
                              v.Kind = TObjValueKind::List;
                              for (float d : s->CustomDash()) v.Items.push_back(TObjValue::Float(d, true));
                              return true;
                            },
                            [](TObject* o, const TObjValue& v) {
                              auto* s = dynamic_cast<TStrokeBrush*>(o);
                              if (!s) return;
                              if (v.Kind != TObjValueKind::List)
                                throw EConvertError(QStringLiteral("A dash pattern is a list of numbers: ( 4 2 )"));
                              // The count is checked before any element is converted, so an
                              // overlong list is refused at once.
                              if (v.Items.size() > size_t(kMaxCustomDashLength))
                                throw EConvertError(QStringLiteral("A dash pattern has at most %1 values, not %2")
                                                        .arg(kMaxCustomDashLength)
                                                        .arg(v.Items.size()));
                              // Values are gathered in a local list first; an element that is no
                              // number raises before the brush has been changed.
                              QList<float> pattern;
                              for (const TObjValue& item : v.Items) {
                                double d = 0;
                                if (!item.ToFloat(d))
                                  throw EConvertError(QStringLiteral("'%1' is no dash length").arg(item.Text));
                                pattern.append(float(d));
                              }
                              s->SetCustomDashPattern(pattern);  // checks the values
                            }});
    // The value has no meaning of its own; it gives the static something to be initialized with.
    return true;
  }();
  (void)done;
}

namespace {
// At start, so class descriptions may name "TCursor" and readers know the maps from the first
// line on.
[[maybe_unused]] const bool gRegistered = (EnsureGraphicsStreaming(), true);
}  // namespace
