// The drawing forwarder: draws land on a paint box's layer and show after EndScene; any other
// target leaves Canvas nil and draws do nothing; freeing reports to the freed hook, as the
// script string list does.
#include "components/legacy/string_list_object.h"
#include "components/native/native_canvas.h"
#include "components/native/native_controls.h"
#include "components/native/tests/native_test_support.h"

#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(NativeCanvas, DrawsOnAPaintBoxAndNothingWithoutAForm) {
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

  TqvLabel loose;  // no form, no scene
  canvas.AssignControl(&loose);
  EXPECT_EQ(canvas.Canvas(), nullptr);
  canvas.BeginScene();
  canvas.DrawRect(TRectF(0, 0, 10, 10), 2, 2, AllCorners(), 1);  // nothing, no error
  canvas.EndScene();
  canvas.AssignControl(box);
  delete box;
  EXPECT_EQ(canvas.Canvas(), nullptr);  // the control went: nothing dangles
  canvas.DrawEllipse(TRectF(0, 0, 10, 10), 1);
}

TEST(NativeCanvas, OtherControlsDrawOnTheirFormsSceneOverTheControlsAndClicksPassThrough) {
  TForm form;
  form.SetName(QStringLiteral("FrmCanvas"));
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  auto* button = native_test::Add<TqvButton>(form, &form, QStringLiteral("Button"));
  button->SetBounds(100, 100, 80, 30);
  int clicks = 0;
  button->OnClick = TNotifyEvent::Make(&clicks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  TqvCanvas onButton, onForm;
  onButton.AssignControl(button);
  onForm.AssignControl(&form);
  ASSERT_NE(onButton.Canvas(), nullptr);
  EXPECT_EQ(onButton.Canvas(), onForm.Canvas());  // one scene a form
  onButton.BeginScene();
  onButton.Canvas()->Stroke()->SetColor(0xFFFF0000);
  onButton.Canvas()->Stroke()->SetThickness(4);
  onButton.DrawLine(TPointF(0, 115), TPointF(300, 115), 1);  // form coordinates, across the button
  onButton.EndScene();
  // A control added afterwards goes under the scene on the next draw.
  auto* late = native_test::Add<TqvRectangle>(form, &form, QStringLiteral("Late"));
  late->SetBounds(0, 0, 50, 50);
  onForm.BeginScene();
  onForm.Canvas()->Fill()->SetColor(0xFF0000FF);
  onForm.Canvas()->FillRect(TRectF(10, 10, 20, 20), 0, 0, AllCorners(), 1);
  onForm.EndScene();
  QImage shot = form.MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(140, 115), 0xFFFF0000u);  // over the button
  EXPECT_EQ(shot.pixel(15, 15), 0xFF0000FFu);    // over the later rectangle
  // The layer is on top, yet the window finds the button under it for presses, wheel turns
  // and hovering.
  TQvSceneLayer* layer = TQvSceneLayer::Of(&form, false);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(form.Children(form.ChildrenCount() - 1), layer);
  QWidget* hit = form.Peer()->childAt(QPoint(140, 115));
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == button->Peer() || button->Peer()->isAncestorOf(hit));
  native_test::Click(button);
  EXPECT_EQ(clicks, 1);
  TFormText text;
  const QString written = text.Write(&form);
  EXPECT_FALSE(written.contains(QStringLiteral("TQvSceneLayer"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("object Late: TqvRectangle")));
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
