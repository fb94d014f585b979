// Where layouts put their children: fixed and shared sizes, padding,
// limits, float positions, tabs and scrolling.

#include <gtest/gtest.h>

#include "dui/container.h"
#include "dui_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;

// Each row is one XML tree, with the rectangle expected for each of its three named children once
// it is laid out.
struct LayoutCase {
  const char* what;
  const char* xml;  // root is laid out in 300 x 100; children named a, b, c
  RECT a, b, c;
};

TEST(Layout, PlacesChildrenAsTheirSizesAndPaddingsSay) {
  // Worked example for the inset row: 300 minus the 10+10 inset leaves 280; two paddings of 20 and
  // the fixed 50 and 30 leave 160 for b, so b runs from 10+50+20=80 to 240 and c from 260 to 290.
  // In the padding row, a's slot is 5+40+5=50 wide, and width 0 on c counts as unset, so b and c
  // share the 250 left at 125 each.
  const LayoutCase cases[] = {
      {"horizontal shares the rest equally",
       "<HorizontalLayout><Control name='a' width='60'/><Control name='b'/><Control name='c'/></HorizontalLayout>",
       {0, 0, 60, 100}, {60, 0, 180, 100}, {180, 0, 300, 100}},
      {"inset and child padding",
       "<HorizontalLayout inset='10,5,10,5' childpadding='20'><Control name='a' width='50'/><Control name='b'/>"
       "<Control name='c' width='30'/></HorizontalLayout>",
       {10, 5, 60, 95}, {80, 5, 240, 95}, {260, 5, 290, 95}},
      {"padding around a child and fixed cross size",
       "<HorizontalLayout><Control name='a' width='40' height='20' padding='5,10,5,0'/><Control name='b'/>"
       "<Control name='c' width='0'/></HorizontalLayout>",
       {5, 10, 45, 30}, {50, 0, 175, 100}, {175, 0, 300, 100}},
      {"vertical with min and max",
       "<VerticalLayout><Control name='a' height='10'/><Control name='b' maxheight='30'/>"
       "<Control name='c' minheight='70'/></VerticalLayout>",
       {0, 0, 300, 10}, {0, 10, 300, 40}, {0, 40, 300, 110}},
      {"float children ignore the flow",
       "<HorizontalLayout inset='7,7,7,7'><Control name='a' float='true' pos='10,20,60,40'/><Control name='b'/>"
       "<Control name='c' float='true' pos='0,0,5,5'/></HorizontalLayout>",
       {10, 20, 60, 40}, {7, 7, 293, 93}, {0, 0, 5, 5}},
      {"hidden children take no room",
       "<HorizontalLayout><Control name='a' visible='false' width='100'/><Control name='b'/>"
       "<Control name='c' width='100'/></HorizontalLayout>",
       {0, 0, 0, 0}, {0, 0, 200, 100}, {200, 0, 300, 100}},
  };
  // In the min/max row, the 90 left after a is shared, but b stops at its max of 30 and c keeps
  // its min of 70, so c ends at 110, past the 100-high box. A hidden child gets an empty
  // rectangle, and b receives the 200 that the hidden child's width would have used.
  for (const LayoutCase& c : cases) {
    BuiltTree tree(c.xml, {300, 100});
    ASSERT_NE(tree.root, nullptr) << c.what;
    EXPECT_EQ(tree.Find("a")->GetPos(), c.a) << c.what << ": a is " << tree.Find("a")->GetPos();
    EXPECT_EQ(tree.Find("b")->GetPos(), c.b) << c.what << ": b is " << tree.Find("b")->GetPos();
    EXPECT_EQ(tree.Find("c")->GetPos(), c.c) << c.what << ": c is " << tree.Find("c")->GetPos();
  }
}

TEST(Layout, ChangingASizeLaysOutAgain) {
  BuiltTree tree("<HorizontalLayout><Control name='a' width='60'/><Control name='b'/></HorizontalLayout>", {300, 100});
  // Setting the width only marks the tree for layout. Nothing moves until Relayout, so b is
  // checked only after that call.
  tree.Find("a")->SetFixedWidth(100);
  EXPECT_TRUE(tree.manager.IsLayoutNeeded());
  tree.Relayout();
  EXPECT_EQ(tree.Find("b")->GetPos(), (RECT{100, 0, 300, 100}));
  tree.Find("a")->SetVisible(false);
  tree.Relayout();
  EXPECT_EQ(tree.Find("b")->GetPos(), (RECT{0, 0, 300, 100}));
}

TEST(Layout, TabLayoutShowsOnePageAndKeepsItAcrossInsertAndRemove) {
  // Page 1 (p1) starts selected. Only the selected page is visible, and every other page is
  // hidden.
  BuiltTree tree("<TabLayout name='t' selectedid='1'><Control name='p0'/><Control name='p1'/><Control name='p2'/></TabLayout>");
  auto* tab = tree.Get<CTabLayoutUI>("t");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetCurSel(), 1);
  EXPECT_FALSE(tree.Find("p0")->IsVisible());
  EXPECT_TRUE(tree.Find("p1")->IsVisible());

  auto* front = new CControlUI();
  front->SetName("front");
  // Inserting before the selection moves the index from 1 to 2, so p1 stays the shown page and the
  // new page stays hidden.
  ASSERT_TRUE(tab->AddAt(front, 0));
  EXPECT_EQ(tab->GetCurSel(), 2);
  EXPECT_TRUE(tree.Find("p1")->IsVisible());
  EXPECT_FALSE(front->IsVisible());

  // After the insert, the pages are front, p0, p1 and p2, so index 3 is p2. Indexes 4 and -1 are
  // refused, and the selection does not change.
  EXPECT_TRUE(tab->SelectItem(3));
  EXPECT_TRUE(tree.Find("p2")->IsVisible());
  EXPECT_FALSE(tree.Find("p1")->IsVisible());
  EXPECT_FALSE(tab->SelectItem(4));
  EXPECT_FALSE(tab->SelectItem(-1));
  EXPECT_EQ(tab->GetCurSel(), 3);

  // Removing the shown page shows its neighbour.
  ASSERT_TRUE(tab->Remove(tree.Find("p2")));
  // Removing index 3 selects index 2, which is p1.
  EXPECT_EQ(tab->GetCurSel(), 2);
  EXPECT_TRUE(tree.Find("p1")->IsVisible());
}

TEST(Layout, HorizontalScrollingShiftsWideContentInEveryLayoutKind) {
  // Three 80-wide children in a 100-wide box, laid along or across.
  struct Case {
    const char* layout;
    const char* childSize;
    // Expected scroll range, which is the content width minus the 100-wide box: 3*80-100=140 along
    // a horizontal layout, and 180-100=80 or 250-100=150 where the children stack across.
    int range;
  };
  for (const Case& c : {Case{"HorizontalLayout", "width='80'", 140},
                        Case{"VerticalLayout", "width='180' height='20'", 80},
                        Case{"Container", "width='250' height='20'", 150}}) {
    const QString child = QString("<Control name='%1' ") + c.childSize + "/>";
    BuiltTree tree(QString("<%1 name='h' hscrollbar='true'>%2%3%4</%1>")
                       .arg(c.layout, child.arg("a"), child.arg("b"), child.arg("c")),
                   {100, 100});
    auto* h = tree.Get<CContainerUI>("h");
    ASSERT_EQ(h->GetHScrollRange(), c.range) << c.layout;
    const RECT before = tree.Find("a")->GetPos();
    h->SetHScrollPos(30);
    // Scrolling moves children left by the scroll position and leaves their vertical position
    // unchanged.
    EXPECT_EQ(tree.Find("a")->GetPos().left, before.left - 30) << c.layout;
    EXPECT_EQ(tree.Find("a")->GetPos().top, before.top) << c.layout << ": only across";
    h->SetHScrollPos(-5);
    EXPECT_EQ(h->GetHScrollPos(), 0) << c.layout;
    h->SetHScrollPos(1000);
    EXPECT_EQ(h->GetHScrollPos(), c.range) << c.layout;
    // Three log lines come from 0->30, 30->0 (the -5 clamped) and 0->140 (the 1000 clamped to the
    // range).
    EXPECT_EQ(tree.log.Count("scroll"), 3) << c.layout << ": one per change";
  }
}

TEST(Layout, HorizontalBarWheelAndEnsureVisibleScrollAcross) {
  BuiltTree tree("<HorizontalLayout name='h' hscrollbar='true'><Control name='a' width='80'/>"
                 "<Control name='b' width='80'/><Control name='c' width='80'/></HorizontalLayout>",
                 {100, 100});
  auto* h = tree.Get<CContainerUI>("h");
  // The horizontal bar takes the bottom 8 pixels of the 100x100 box.
  EXPECT_EQ(h->GetHScrollBarRect(), (RECT{0, 92, 100, 100}));
  EXPECT_TRUE(h->GetScrollBarRect().IsEmpty()) << "no vertical bar asked for";
  h->EnsureVisible(tree.Find("c"));
  // c spans 160..240 before scrolling. Bringing its right edge to 100 needs a position of
  // 240-100=140.
  EXPECT_EQ(h->GetHScrollPos(), 140);
  EXPECT_EQ(tree.Find("c")->GetPos().right, 100);
  h->EnsureVisible(tree.Find("a"));
  EXPECT_EQ(h->GetHScrollPos(), 0);
  // Nothing scrolls down, so the wheel scrolls across.
  tree.manager.OnWheel({50, 50}, true);
  // One wheel notch moves by 30.
  EXPECT_EQ(h->GetHScrollPos(), 30);
  // Clicking right of the thumb pages; dragging the thumb to the end
  // scrolls to the end; the bar takes the press, not the child under it.
  h->SetHScrollPos(0);
  test::PressAt(tree.manager, {95, 96});
  test::ReleaseAt(tree.manager, {95, 96});
  // A press right of the thumb pages by one view width, 100.
  EXPECT_EQ(h->GetHScrollPos(), 100);
  h->SetHScrollPos(0);
  const RECT thumb = h->GetHThumbRect();
  ASSERT_FALSE(thumb.IsEmpty());
  test::PressAt(tree.manager, {thumb.left + 2, 96});
  test::MoveTo(tree.manager, {300, 96});
  test::ReleaseAt(tree.manager, {300, 96});
  // Dragging far past the end clamps to the range, 140.
  EXPECT_EQ(h->GetHScrollPos(), 140);
  // Without hscrollbar wide content is clipped, not scrolled.
  h->EnableScrollBar(false, false);
  tree.Relayout();
  EXPECT_EQ(h->GetHScrollRange(), 0);
  EXPECT_EQ(h->GetHScrollPos(), 0);
  EXPECT_EQ(tree.Find("a")->GetPos().left, 0);
}

TEST(Layout, ScrollingKeepsAChildInViewAndClampsToTheContent) {
  BuiltTree tree("<VerticalLayout name='v' vscrollbar='true'><Control name='a' height='80'/><Control name='b' height='80'/>"
                 "<Control name='c' height='80'/></VerticalLayout>",
                 {100, 100});
  auto* v = tree.Get<CContainerUI>("v");
  // Three 80-high children in a 100-high box give a range of 240-100=140.
  EXPECT_EQ(v->GetScrollRange(), 140);
  v->EnsureVisible(tree.Find("c"));
  EXPECT_EQ(v->GetScrollPos(), 140);
  // c spans 160..240 in content. Minus the 140 scroll it shows at 20..100, flush with the bottom.
  EXPECT_EQ(tree.Find("c")->GetPos(), (RECT{0, 20, 100, 100}));
  v->EnsureVisible(tree.Find("a"));
  EXPECT_EQ(v->GetScrollPos(), 0);
  v->SetScrollPos(1000);
  EXPECT_EQ(v->GetScrollPos(), 140);
  // The wheel scrolls by a step.
  v->SetScrollPos(0);
  tree.manager.OnWheel(test::Center(tree.Find("a")), true);
  EXPECT_EQ(v->GetScrollPos(), 30);
  // The scroll bar: clicking below the thumb pages down, dragging the
  // thumb to the end scrolls to the end.
  v->SetScrollPos(0);
  const RECT thumb = v->GetThumbRect();
  ASSERT_FALSE(thumb.IsEmpty());
  // A press at (96,95) lands on the vertical bar below the thumb and pages down by the view
  // height, 100.
  test::PressAt(tree.manager, {96, 95});
  test::ReleaseAt(tree.manager, {96, 95});
  EXPECT_EQ(v->GetScrollPos(), 100);
  v->SetScrollPos(0);
  test::PressAt(tree.manager, {96, thumb.top + 2});
  test::MoveTo(tree.manager, {96, 200});
  test::ReleaseAt(tree.manager, {96, 200});
  EXPECT_EQ(v->GetScrollPos(), 140);
  // Less content than room: nothing to scroll.
  v->RemoveAt(2);
  v->RemoveAt(1);
  // Only a, at 80 high, is left, which fits the 100-high box, so the range becomes 0 and the
  // position is clamped back to 0.
  tree.Relayout();
  EXPECT_EQ(v->GetScrollRange(), 0);
  EXPECT_EQ(v->GetScrollPos(), 0);
}

}  // namespace
}  // namespace zodez
