// Form size and border: a fixed border stops the user resizing, not the code; form text
// carries ClientHeight before ClientWidth.
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(FormBorder, AFixedBorderFormTakesEverySizeTheCodeGivesIt) {
  for (bool shown : {false, true}) {
    for (TFmxFormBorderStyle style : {TFmxFormBorderStyle::Single, TFmxFormBorderStyle::ToolWindow}) {
      TForm form;
      form.SetClientWidth(300);
      form.SetClientHeight(200);
      if (shown) form.Show();
      form.SetBorderStyle(style);
      form.SetClientWidth(500);
      form.SetClientHeight(400);
      EXPECT_FLOAT_EQ(form.ClientWidth(), 500) << shown;
      EXPECT_FLOAT_EQ(form.ClientHeight(), 400) << shown;
      EXPECT_EQ(form.Peer()->size(), QSize(500, 400)) << shown;
      // Still fixed for the user: the window's limits are the new size.
      EXPECT_EQ(form.Peer()->minimumSize(), QSize(500, 400)) << shown;
      EXPECT_EQ(form.Peer()->maximumSize(), QSize(500, 400)) << shown;

      form.SetBorderStyle(TFmxFormBorderStyle::Sizeable);  // sizeable again, at the same size
      EXPECT_EQ(form.Peer()->size(), QSize(500, 400)) << shown;
      EXPECT_EQ(form.Peer()->minimumSize(), QSize(0, 0)) << shown;
      if (shown) {
        form.Peer()->resize(320, 240);  // the user sizes the window
        EXPECT_FLOAT_EQ(form.ClientWidth(), 320);
        EXPECT_FLOAT_EQ(form.ClientHeight(), 240);
      }
      form.Hide();
    }
  }
}

TEST(FormBorder, FormTextWritesClientHeightBeforeClientWidth) {
  TForm form;
  form.SetName(QStringLiteral("Form1"));
  form.SetClientWidth(360);
  form.SetClientHeight(240);
  TFormText ft;
  const QString text = ft.Write(&form);
  const qsizetype h = text.indexOf(QLatin1String("ClientHeight = 240")), w = text.indexOf(QLatin1String("ClientWidth = 360"));
  ASSERT_GE(h, 0) << text.toStdString();
  EXPECT_LT(h, w) << text.toStdString();
  // A zero size is written too: an omitted line would read back as a new form's size.
  for (const auto& [w, h] : {std::pair{0, 240}, std::pair{360, 0}, std::pair{0, 0}}) {
    TForm zero;
    zero.SetName(QStringLiteral("Form1"));
    zero.SetClientWidth(float(w));
    zero.SetClientHeight(float(h));
    const QString once = ft.Write(&zero);
    TForm back;
    TFormText reader;
    reader.Read(once, &back);
    EXPECT_FLOAT_EQ(back.ClientWidth(), float(w)) << once.toStdString();
    EXPECT_FLOAT_EQ(back.ClientHeight(), float(h)) << once.toStdString();
    EXPECT_EQ(reader.Write(&back), once);
  }
  // Either order reads.
  TForm again;
  TFormText ft2;
  ft2.Read(QStringLiteral("object Form1: TForm\r\n  ClientWidth = 100\r\n  ClientHeight = 50\r\nend\r\n"), &again);
  EXPECT_TRUE(ft2.Errors.isEmpty());
  EXPECT_FLOAT_EQ(again.ClientWidth(), 100);
  EXPECT_FLOAT_EQ(again.ClientHeight(), 50);
}
