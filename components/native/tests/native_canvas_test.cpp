// The drawing forwarder: draws land on a paint box's layer and show after EndScene; any other
// target leaves Canvas nil and draws do nothing; freeing reports to the freed hook, as the
// script string list does.
#include "components/legacy/string_list_object.h"
#include "components/native/native_canvas.h"
#include "components/native/native_controls.h"
#include "components/native/tests/native_test_support.h"

#include "platform/ui/shapes.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(NativeCanvas, DrawsOnAPaintBoxAndNothingElse) {
  TForm form;
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  auto* box = native_test::Add<TPaintBox>(form, &form, QStringLiteral("Box"));
  box->SetBounds(0, 0, 100, 100);
  TqvCanvas canvas;
  canvas.AssignControl(box);
  ASSERT_NE(canvas.Canvas(), nullptr);
  EXPECT_EQ(canvas.MyControl(), box);
  canvas.BeginScene();
  canvas.Canvas()->Stroke()->SetColor(0xFFFF0000);
  canvas.Canvas()->Stroke()->SetThickness(4);
  canvas.DrawLine(TPointF(0, 50), TPointF(100, 50), 1);
  canvas.EndScene();
  QImage shot = box->MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(50, 50), 0xFFFF0000u);

  auto* label = native_test::Add<TqvLabel>(form, &form, QStringLiteral("Label"));
  canvas.AssignControl(label);
  EXPECT_EQ(canvas.Canvas(), nullptr);
  canvas.BeginScene();
  canvas.DrawRect(TRectF(0, 0, 10, 10), 2, 2, AllCorners(), 1);  // nothing, no error
  canvas.EndScene();
  canvas.AssignControl(box);
  delete box;
  EXPECT_EQ(canvas.Canvas(), nullptr);  // the control went: nothing dangles
  canvas.DrawEllipse(TRectF(0, 0, 10, 10), 1);
}

TEST(NativeCanvas, CanvasAndStringListReportTheirDestruction) {
  QList<TObject*> freed;
  int installer = 0;
  GComponentFreedHook.Install(&installer, [&freed](TObject* o) { freed << o; });
  auto* canvas = new TqvCanvas;
  auto* list = new TQvStringList;
  delete canvas;
  delete list;
  GComponentFreedHook.Clear(&installer);
  EXPECT_EQ(freed, (QList<TObject*>{static_cast<TObject*>(canvas), static_cast<TObject*>(list)}));
}
