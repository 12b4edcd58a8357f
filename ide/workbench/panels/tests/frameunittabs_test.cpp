/*
 * Checks that the tab strip shows the open documents and that a requested close reaches the right
 * one. Tabs skip closed documents, so a tab's position and its document's index can differ, and
 * the tag links the two. Closing is queued on the main queue, so a test must call Drain before it
 * looks for the event.
 */
#include "ide/workbench/panels/frameunittabs.h"

#include "ide/model/document.h"
#include "ide/model/project.h"
#include "platform/kit/kittabs.h"
#include "platform/os/mainqueue.h"

#include <gtest/gtest.h>

namespace {

// Runs queued calls until CheckSynchronize reports that nothing was left to run.
void Drain()
{
  while (MainQueue::CheckSynchronize()) {
  }
}

struct TabsFixture : ::testing::Test {
  TIDEProject Project;
  TFrameUnitTabs Frame;
  std::vector<int> Closed, Changed;
  void SetUp() override
  {
    const char* names[] = {"Project1", "Form1", "Unit2", "Unit3"};
    for (int i = 0; i < 4; ++i) {
      TIDEDocument* d = Project.AddDocument();
      d->Name = QString::fromLatin1(names[i]);
      d->IsOpen = i != 2;
      d->ModName = i == 0 ? QStringLiteral("project.script") : QStringLiteral("MOD");
      d->Kind = i == 1 ? ukForm : ukCode;
    }
    Project.GetDocument(1)->MarkDirty();
    Project.SetActiveIndex(1);
    // Both handlers are set before Rebuild, so a change event raised during the rebuild would be
    // recorded in Changed.
    Frame.OnTabClose = [this](TObject*, int AIndex) { Closed.push_back(AIndex); };
    Frame.OnTabChange = [this](TObject*, int AIndex) { Changed.push_back(AIndex); };
    Frame.Rebuild(&Project);
  }
};

TEST_F(TabsFixture, TabsOfOpenUnits)
{
  TKitTabSet* tabs = Frame.Tabs();
  ASSERT_EQ(tabs->TabCount(), 3);  // the closed Unit2 has none
  EXPECT_FALSE(tabs->Tabs(0)->ShowCloseButton());
  EXPECT_TRUE(tabs->Tabs(1)->ShowCloseButton());
  EXPECT_TRUE(tabs->Tabs(1)->Caption().startsWith(QStringLiteral("*Form1 - ")));
  // Unit2 at index 2 has no tab, so the third tab belongs to document 3.
  EXPECT_EQ(tabs->Tabs(2)->Tag(), 3);
  EXPECT_EQ(tabs->TabIndex(), 1);
  EXPECT_TRUE(Changed.empty());  // the rebuild's selection raises nothing
  Frame.SelectDocIndex(3);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_TRUE(Changed.empty());
  tabs->SetTabIndex(0);
  EXPECT_EQ(Changed, std::vector<int>{0});
  Frame.Rebuild(nullptr);
  EXPECT_EQ(tabs->TabCount(), 0);
}

TEST_F(TabsFixture, DeferredCloseKeepsItsTarget)
{
  Frame.RequestClose(2);  // Unit3, document 3
  EXPECT_TRUE(Closed.empty());  // not under the click
  Project.RemoveDocument(1);  // a deletion before the queued call shifts the indexes
  Drain();
  EXPECT_EQ(Closed, std::vector<int>{2});  // still Unit3, now at index 2
  EXPECT_EQ(Project.GetDocument(2)->Name, QStringLiteral("Unit3"));

  Frame.Rebuild(&Project);
  // After the rebuild Unit3 is document 2 but sits on tab 1, so the tab is looked up by its tag.
  Frame.RequestClose(Frame.Tabs()->IndexOfTag(2));
  Project.RemoveDocument(2);  // the document itself goes: nothing is raised
  Drain();
  EXPECT_EQ(Closed.size(), 1u);
}

TEST(UnitTabs, QueuedCloseAfterTheFrameIsGone)
{
  TIDEProject project;
  TIDEDocument* d = project.AddDocument();
  d->Name = QStringLiteral("Unit1");
  d->IsOpen = true;
  bool raised = false;
  {
    TFrameUnitTabs frame;
    frame.OnTabClose = [&](TObject*, int) { raised = true; };
    frame.Rebuild(&project);
    frame.RequestClose(0);
  }
  // The queued call runs after the frame's destructor and must neither touch the frame nor raise
  // its event.
  Drain();
  EXPECT_FALSE(raised);
}

} // namespace
