// The IDE form's construction, binding and panel arrangement.
#include "formfixture.h"

#include "ide/model/project.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "platform/ui/stdctrls.h"

using CoreForm = FormFixture;

TEST_F(CoreForm, BuildsTheFixedLayoutAndEveryPanel)
{
  TFrmIDE* f = Form();
  EXPECT_EQ(f->Caption(), QStringLiteral("Quorvel IDE"));
  for (const char* name : {"LytHeader", "BtnBack", "LblTitle", "LytRoot", "LytToolbarHost", "LytTabsHost",
                           "LytOutputHost", "SplitOutput", "LytBody", "LytStartDock", "LytEndDock", "LytWorkspace",
                           "FrameEditorCode", "FrameEditorDfm", "FrameModeStrip1"})
    EXPECT_NE(FindControl(f, QString::fromLatin1(name)), nullptr) << name;
  EXPECT_NE(f->Toolbar(), nullptr);
  EXPECT_FALSE(f->IsBound());
}

TEST_F(CoreForm, BindsToTheDemoProject)
{
  BindDemo();
  EXPECT_TRUE(Form()->IsBound());
  EXPECT_TRUE(Form()->IsBoundAlive());
  ASSERT_NE(Form()->BoundProject(), nullptr);
  EXPECT_EQ(Form()->BoundProject()->Count(), 2);
  DetachForm();
  EXPECT_FALSE(Form()->IsBoundAlive());
}
