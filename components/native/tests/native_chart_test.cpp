// The chart wrapper: JSON and dataset loaders with their error texts, the kept series after
// a failed load, the kind applied to series and legends, colours by name, and a drawn bar.
#include "components/native/chart_json.h"
#include "components/native/native_chart.h"
#include "components/native/tests/native_test_support.h"

#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/memtable.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

namespace {
// Runs f and returns the message of the exception it throws. E has to be named by the caller,
// since it cannot be deduced; an exception of an unrelated type passes through and fails the test,
// so the error class is checked along with the text.
template <class E>
QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  // A marker instead of an empty string, so that a missing exception cannot be mistaken for one
  // with an empty message.
  return QStringLiteral("<no error>");
}

// Collects the point labels of the first series only, so the chart must already hold one.
QStringList Labels(const TQvChart& chart) {
  QStringList out;
  TKitChartSerie* s = chart.Series()->Serie(0);
  for (int i = 0; i < s->PointCount(); ++i) out << s->Point(i)->Text();
  return out;
}
}  // namespace

// Covers both accepted shapes. Plain numbers are labelled by position counted from 1, so the third
// value, 8, gets "3". Objects may sit in an array under "data", and their values may be numbers or
// numeric text such as "12.5".
TEST(NativeChartJson, ReadsNumbersAndObjects) {
  QString key;
  QList<TQvChartJsonPoint> p = QvChartPointsFromJson(QStringLiteral("[3, 5, 8]"), key, QString());
  ASSERT_EQ(p.size(), 3);
  EXPECT_EQ(p[2].Value, 8);
  EXPECT_EQ(p[2].Label, QStringLiteral("3"));
  p = QvChartPointsFromJson(QStringLiteral(R"({"data":[{"ay":"Ocak","tutar":10,"color":"clRed"},{"ay":"Şubat","tutar":"12.5"}]})"),
                            key, QStringLiteral("ay"));
  // The key is passed by reference and reports the field that was chosen: "ay" serves as the
  // label, and "tutar" holds the value.
  EXPECT_EQ(key, QStringLiteral("tutar"));
  ASSERT_EQ(p.size(), 2);
  EXPECT_EQ(p[0].Label, QStringLiteral("Ocak"));
  EXPECT_EQ(p[0].ColorName, QStringLiteral("clRed"));
  EXPECT_EQ(p[1].Value, 12.5);
  EXPECT_EQ(p[1].ColorName, QString());
}

// Each row gives the input, the value key asked for and the exact message. Item numbers in the
// messages count from 0, unlike the labels: in [1, true] the bad element is item 1. A decimal
// comma, as in "12,5", is refused, and an object that lacks the requested key fails in the same
// way as one with a non-numeric value.
TEST(NativeChartJson, EveryErrorHasItsText) {
  const struct {
    const char* json;
    const char* key;
    const char* error;
  } cases[] = {
      {"{oops", "", "qvLoadDataFromJSONStr: geçersiz JSON verisi."},
      {"{\"rows\":[]}", "", "qvLoadDataFromJSONStr: kök değer bir dizi veya data dizisi olmalıdır."},
      {"\"text\"", "", "qvLoadDataFromJSONStr: kök değer bir dizi veya data dizisi olmalıdır."},
      {"[1, true]", "", "qvLoadDataFromJSONStr: desteklenmeyen öğe türü (öğe 1)."},
      {"[{\"a\":\"x\"}]", "", "qvLoadDataFromJSONStr: sayısal değer alanı bulunamadı."},
      {"[{\"v\":\"12,5\"}]", "v", "qvLoadDataFromJSONStr: \"v\" alanı sayısal değil (öğe 0)."},
      {"[{\"v\":1},{\"w\":2}]", "v", "qvLoadDataFromJSONStr: \"v\" alanı sayısal değil (öğe 1)."},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, because the loader may write to the key and one case must not
    // affect the next.
    QString key = QString::fromUtf8(c.key);
    EXPECT_EQ(ErrorOf<EConvertError>([&] { QvChartPointsFromJson(QString::fromUtf8(c.json), key, QString()); }),
              QString::fromUtf8(c.error))
        << c.json;
  }
}

// Colours are compared as alpha, red, green, blue, so opaque red is 0xFFFF0000. "mauve" stands for
// any name the lookup does not know.
TEST(NativeChartJson, ColourNamesIgnoreCaseAndDefaultToAzure) {
  EXPECT_EQ(QvChartColorByName(QStringLiteral("CLRED")), 0xFFFF0000u);
  EXPECT_EQ(QvChartColorByName(QStringLiteral("clYellowGreen")), 0xFF9ACD32u);
  EXPECT_EQ(QvChartColorByName(QStringLiteral("clOrange")), 0xFFFFA500u);
  EXPECT_EQ(QvChartColorByName(QStringLiteral("mauve")), 0xFFF0FFFFu);
}

TEST(NativeChart, LoadsJsonAndDrawsTheRedBar) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* chart = native_test::Add<TQvChart>(form, &form, QStringLiteral("Chart"));
  chart->SetBounds(0, 0, 400, 300);
  EXPECT_EQ(chart->ChartType(), qvCBar);
  EXPECT_EQ(chart->YValuesFormatString(), QStringLiteral("#0.0"));
  // The axis text doubles as the name of the label field, which is why it is set before the load
  // and why the point is called "Ocak".
  chart->SetXAxisText(QStringLiteral("ay"));
  chart->SetChartTitle(QStringLiteral("Satış"));
  chart->qvLoadDataFromJSONStr(QStringLiteral(R"({"data":[{"ay":"Ocak","tutar":10,"color":"clRed"}]})"));
  ASSERT_EQ(chart->Series()->Count(), 1);
  TKitChartSerie* s = chart->Series()->Serie(0);
  ASSERT_EQ(s->PointCount(), 1);
  EXPECT_EQ(s->Point(0)->Text(), QStringLiteral("Ocak"));
  EXPECT_EQ(s->Point(0)->LegendText(), QStringLiteral("Ocak"));
  // No item text was set, so the series shows the default one, while the point's own legend entry
  // takes its label.
  EXPECT_EQ(s->LegendText(), QStringLiteral("Chart Item Text"));
  EXPECT_EQ(chart->Title(), QStringLiteral("Satış"));
  EXPECT_TRUE(chart->ShowLegend());
  EXPECT_EQ(chart->ChartItemsValue(), QString());  // the found key is not stored
  const QRectF bar = chart->BarRect(0, 0);
  // Stops here if no bar was laid out, since the centre of an empty rectangle would make the pixel
  // check below meaningless.
  ASSERT_FALSE(bar.isEmpty());
  // A fixed ARGB format lets the pixel be compared directly with the colour that "clRed" names.
  const QImage shot = chart->MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(bar.center().toPoint()), 0xFFFF0000u);
}

TEST(NativeChart, AFailedLoadKeepsTheSeries) {
  TQvChart chart;
  chart.qvLoadDataFromJSONStr(QStringLiteral("[1, 2]"));
  // The first two elements are valid and only the third fails, which shows that nothing reaches
  // the chart until the whole input has been read.
  EXPECT_EQ(ErrorOf<EConvertError>([&] { chart.qvLoadDataFromJSONStr(QStringLiteral("[4, 5, {}]")); }),
            QStringLiteral("qvLoadDataFromJSONStr: sayısal değer alanı bulunamadı."));
  EXPECT_EQ(Labels(chart), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  // The labels alone would not prove it: 4 and 5 would also be labelled "1" and "2". The second
  // value tells them apart, being 2 from the first load and 5 from the failed one.
  EXPECT_EQ(chart.Series()->Serie(0)->Point(1)->Value(), 2);
  // An empty array still replaces the data and applies the title and kind.
  chart.SetChartType(qvCLine);
  chart.qvLoadDataFromJSONStr(QStringLiteral("[]"));
  EXPECT_EQ(chart.Series()->Serie(0)->PointCount(), 0);
  EXPECT_EQ(chart.Series()->Serie(0)->SerieType(), TKitChartSerieType::stLine);
  EXPECT_EQ(chart.Title(), QStringLiteral("Chart Title"));
}

// The kind is changed after loading, so this also checks that the existing series is updated
// without a new load. For a pie the legend moves from the chart to the series, and going back to a
// bar must reverse both flags.
TEST(NativeChart, PieKindsSwapTheLegends) {
  TQvChart chart;
  chart.qvLoadDataFromJSONStr(QStringLiteral("[1, 2]"));
  chart.SetChartType(qvCPie);
  EXPECT_FALSE(chart.ShowLegend());
  EXPECT_TRUE(chart.Series()->Serie(0)->ShowLegend());
  EXPECT_EQ(chart.Series()->Serie(0)->SerieType(), TKitChartSerieType::stPie);
  chart.SetChartType(TQvChartType(9));  // not a kind: bar
  EXPECT_EQ(chart.Series()->Serie(0)->SerieType(), TKitChartSerieType::stBar);
  EXPECT_TRUE(chart.ShowLegend());
  EXPECT_FALSE(chart.Series()->Serie(0)->ShowLegend());
}

TEST(NativeChart, InteractionSetters) {
  TQvChart chart;
  chart.SetInteractionPanning(true);
  EXPECT_TRUE(chart.InteractionPanning());
  chart.SetInteractionScaleMode(2);
  EXPECT_EQ(chart.InteractionScaleMode(), TKitChartScaleMode::csmVertical);
  // 3 is the first value past the valid modes. The check after it makes sure that a refused value
  // leaves the earlier mode in place.
  EXPECT_EQ(ErrorOf<EArgumentOutOfRangeException>([&] { chart.SetInteractionScaleMode(3); }),
            QStringLiteral("SetInteractionScaleMode: geçersiz ölçekleme modu: 3"));
  EXPECT_EQ(chart.InteractionScaleMode(), TKitChartScaleMode::csmVertical);
}

TEST(NativeChart, LoadsADatasetFromItsFirstNumericField) {
  TFDMemTable table;
  table.FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  table.FieldDefs()->Add(QStringLiteral("color"), ftString, 20);
  table.FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  TQvChart chart;
  chart.qvLoadDataFromJSONStr(QStringLiteral("[7]"));
  // The table has fields but is not open yet, and it must give the same error as no dataset at
  // all.
  EXPECT_EQ(ErrorOf<EArgumentException>([&] { chart.qvLoadDataFromDataset(&table); }),
            QStringLiteral("qvLoadDataFromDataset: açık bir dataset gereklidir."));
  EXPECT_EQ(ErrorOf<EArgumentException>([&] { chart.qvLoadDataFromDataset(nullptr); }),
            QStringLiteral("qvLoadDataFromDataset: açık bir dataset gereklidir."));
  // Opens the table, so the field definitions have to be added before this call.
  table.CreateDataSet();
  const struct {
    const char* name;
    const char* color;
    double amount;
    bool hasAmount;
  } rows[] = {{"a", "clBlue", 1.5, true}, {"b", nullptr, 0, false}, {"c", nullptr, 3, true}};
  for (const auto& r : rows) {
    table.Append();
    table.FieldByName(QStringLiteral("name"))->SetAsString(QString::fromUtf8(r.name));
    if (r.color) table.FieldByName(QStringLiteral("color"))->SetAsString(QString::fromUtf8(r.color));
    // Skipping the assignment leaves the field null instead of zero. Record b therefore gives no
    // point, yet it still uses up number 2.
    if (r.hasAmount) table.FieldByName(QStringLiteral("amount"))->SetAsFloat(r.amount);
    table.Post();
  }
  // A blank item text counts as none, so the series legend falls back to the name of the value
  // field. That is "amount", as the two fields before it hold text.
  chart.SetChartItemText(QStringLiteral(" "));
  chart.qvLoadDataFromDataset(&table);
  TKitChartSerie* s = chart.Series()->Serie(0);
  EXPECT_EQ(s->LegendText(), QStringLiteral("amount"));
  EXPECT_EQ(Labels(chart), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));  // n counts every record
  EXPECT_EQ(s->Point(0)->Color(), 0xFF0000FFu);
  // A record without a colour leaves the point's colour at 0 and not at the azure used for unknown
  // names.
  EXPECT_EQ(s->Point(1)->Color(), 0u);
  chart.SetXAxisText(QStringLiteral("name"));
  chart.qvLoadDataFromDataset(&table);
  EXPECT_EQ(Labels(chart), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

  TFDMemTable texts;
  texts.FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  texts.CreateDataSet();
  // This table is open but has only a text field, so the load gets past the first check and fails
  // in the search for a value field. The two points of the previous load must survive it.
  EXPECT_EQ(ErrorOf<EArgumentException>([&] { chart.qvLoadDataFromDataset(&texts); }),
            QStringLiteral("qvLoadDataFromDataset: sayısal değer alanı bulunamadı."));
  EXPECT_EQ(chart.Series()->Serie(0)->PointCount(), 2);
}
