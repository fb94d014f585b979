// The paint manager: look-ups, timers on the UI thread, focus and hover
// bookkeeping when controls go away, fonts and the image cache.

#include <gtest/gtest.h>

#include <QPainter>

#include "dui/container.h"
#include "dui/label.h"
#include "dui_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;

TEST(PaintManager, FindsControlsByNameInTheWindowOrUnderAContainer) {
  BuiltTree tree("<VerticalLayout><HorizontalLayout name='left'><Label name='x'/><Label name='dup'/></HorizontalLayout>"
                 "<HorizontalLayout name='right'><Label name='dup'/><Button/></HorizontalLayout></VerticalLayout>");
  EXPECT_NE(tree.Find("x"), nullptr);
  EXPECT_EQ(tree.Find("missing"), nullptr);
  // An empty name finds nothing. Controls created without a name are not matched by "".
  EXPECT_EQ(tree.Find(""), nullptr);
  CControlUI* right = tree.Find("right");
  // Both containers hold a "dup", so a search scoped to "right" must return right's own child and
  // must not find "x" from the left container.
  CControlUI* dupRight = tree.manager.FindSubControlByName(right, "dup");
  ASSERT_NE(dupRight, nullptr);
  EXPECT_EQ(dupRight->GetParent(), right);
  EXPECT_EQ(tree.manager.FindSubControlByName(right, "x"), nullptr);
  EXPECT_EQ(tree.manager.FindSubControlByClass(tree.root, "Button")->GetParent(), right);
  // The index counts matches from zero in tree order: x, left's dup, then right's dup at index 2.
  EXPECT_EQ(tree.manager.FindSubControlByClass(tree.root, "Label", 2), dupRight);
}

// Counts timer events it receives.
class TimedLabel : public CLabelUI {
 public:
  // Records the id and then passes the event on, so the label's default timer handling, which
  // writes the "timer" log lines, still runs.
  void DoEvent(TEventUI& event) override {
    if (event.Type == UIEVENT_TIMER) ids.push_back(static_cast<UINT>(event.wParam));
    CLabelUI::DoEvent(event);
  }
  std::vector<UINT> ids;
};

TEST(PaintManager, TimersReachTheirControlWithTheirIdUntilKilled) {
  BuiltTree tree("<VerticalLayout name='v'/>");
  auto* label = new TimedLabel();
  label->SetName("t");
  static_cast<CContainerUI*>(tree.root)->Add(label);
  // A fresh tree starts with no timers registered.
  EXPECT_EQ(tree.manager.TimerCount(), 0) << "nothing animates, nothing wakes up";
  ASSERT_TRUE(tree.manager.SetTimer(label, 1001, 5));
  ASSERT_TRUE(tree.manager.SetTimer(label, 1002, 5));
  ASSERT_TRUE(test::WaitFor([&] { return label->ids.size() >= 4; }));
  EXPECT_TRUE(std::count(label->ids.begin(), label->ids.end(), 1001u) > 0);
  EXPECT_TRUE(std::count(label->ids.begin(), label->ids.end(), 1002u) > 0);
  EXPECT_GE(tree.log.Count("timer"), 4) << "the control's default handling notifies";

  EXPECT_TRUE(tree.manager.KillTimer(label, 1001));
  // A second kill of the same id returns false.
  EXPECT_FALSE(tree.manager.KillTimer(label, 1001));
  label->ids.clear();
  ASSERT_TRUE(test::WaitFor([&] { return label->ids.size() >= 3; }));
  // After the kill, only 1002 keeps arriving.
  EXPECT_EQ(std::count(label->ids.begin(), label->ids.end(), 1001u), 0);

  // A control that goes away takes its timers with it.
  static_cast<CContainerUI*>(tree.root)->Remove(label);
  EXPECT_EQ(tree.manager.TimerCount(), 0);
  // Runs events still queued after the removal, while the tree is still alive.
  QCoreApplication::processEvents();
}

TEST(PaintManager, ForgetsHoverFocusAndCaptureOfRemovedControls) {
  BuiltTree tree("<VerticalLayout name='v'><Button name='b' height='30'/><Control/></VerticalLayout>");
  CControlUI* b = tree.Find("b");
  // A single press makes the button hover, focus and capture target at once.
  test::PressAt(tree.manager, test::Center(b));
  EXPECT_EQ(tree.manager.GetHover(), b);
  EXPECT_EQ(tree.manager.GetFocus(), b);
  EXPECT_EQ(tree.manager.GetCapture(), b);
  // Removing the control must clear all three references.
  static_cast<CContainerUI*>(tree.root)->Remove(b);
  EXPECT_EQ(tree.manager.GetHover(), nullptr);
  EXPECT_EQ(tree.manager.GetFocus(), nullptr);
  EXPECT_EQ(tree.manager.GetCapture(), nullptr);
  test::ReleaseAt(tree.manager, {5, 5});  // must not reach the deleted button
}

TEST(PaintManager, HidingOrDisablingTheFocusedControlDropsTheFocus) {
  BuiltTree tree("<VerticalLayout><Edit name='e' height='30'/><Control/></VerticalLayout>");
  CControlUI* e = tree.Find("e");
  e->SetFocus();
  EXPECT_TRUE(e->IsFocused());
  e->SetVisible(false);
  EXPECT_FALSE(e->IsFocused());
  e->SetVisible(true);
  e->SetFocus();
  e->SetEnabled(false);
  EXPECT_FALSE(e->IsFocused());
  e->SetFocus();
  EXPECT_FALSE(e->IsFocused()) << "a disabled control cannot take the focus";
  // The third SetFocus, on the disabled control, adds no line, so the log holds only the two
  // focus/kill pairs.
  EXPECT_EQ(tree.log.Lines(), QStringList({"setfocus:e", "killfocus:e", "setfocus:e", "killfocus:e"}));
}

TEST(PaintManager, HoverMovesBetweenControlsAndLeavesWithTheMouse) {
  BuiltTree tree("<HorizontalLayout><Button name='a'/><Button name='b'/></HorizontalLayout>");
  auto* a = tree.Get<CButtonUI>("a");
  auto* b = tree.Get<CButtonUI>("b");
  test::MoveTo(tree.manager, test::Center(a));
  // Hover shows up as the UISTATE_HOT bit in the button's state.
  EXPECT_TRUE(a->GetButtonState() & UISTATE_HOT);
  test::MoveTo(tree.manager, test::Center(b));
  EXPECT_FALSE(a->GetButtonState() & UISTATE_HOT);
  EXPECT_TRUE(b->GetButtonState() & UISTATE_HOT);
  tree.manager.OnMouseLeave();
  EXPECT_FALSE(b->GetButtonState() & UISTATE_HOT);
}

// Records the tool tips the paint manager shows and hides.
class ToolTipTarget : public IPaintTarget {
 public:
  // Repaint and layout requests are ignored, because only tool-tip traffic is recorded.
  void RequestRepaint(const RECT&) override {}
  void RequestLayout() override {}
  void ShowToolTip(const QString& text, POINT) override { shown << text; }
  void HideToolTip() override { ++hides; }
  QStringList shown;
  // Counts HideToolTip calls, so each test case can expect exactly one hide.
  int hides = 0;
};

TEST(PaintManager, ToolTipShowsAfterTheHoverDelayAndHidesOnLeavePressOrRemoval) {
  BuiltTree tree("<HorizontalLayout><Button name='tipped' tooltip='Saves the profile'/><Control name='plain'/>"
                 "<Button name='other' tooltip='Other'/></HorizontalLayout>");
  ToolTipTarget target;
  // Routes the manager's tool-tip requests to the recorder, replacing the tree's own target.
  tree.manager.Init(&target);
  tree.manager.SetToolTipDelay(30);
  // Waits up to 300 ms, ten times the 30 ms hover delay set above.
  const auto shownAfterDelay = [&target] { return test::WaitFor([&target] { return !target.shown.isEmpty(); }, 300); };

  test::MoveTo(tree.manager, test::Center(tree.Find("tipped")));
  EXPECT_TRUE(target.shown.isEmpty()) << "not at once";
  ASSERT_TRUE(shownAfterDelay());
  EXPECT_EQ(target.shown, QStringList({"Saves the profile"}));
  EXPECT_EQ(tree.manager.GetToolTipControl(), tree.Find("tipped"));

  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Case> hiding = {
      {"moving onto a control without a tip", [&] { test::MoveTo(tree.manager, test::Center(tree.Find("plain"))); }},
      {"the mouse leaving the window", [&] { tree.manager.OnMouseLeave(); }},
      {"a press", [&] { test::PressAt(tree.manager, test::Center(tree.Find("tipped"))); }},
  };
  for (const Case& c : hiding) {
    // Moving onto the plain control first ends any earlier hover, so the move onto "tipped" starts
    // a new hover delay in every case.
    test::MoveTo(tree.manager, test::Center(tree.Find("plain")));
    target.shown.clear();
    target.hides = 0;
    test::MoveTo(tree.manager, test::Center(tree.Find("tipped")));
    ASSERT_TRUE(shownAfterDelay()) << c.what;
    c.act();
    EXPECT_EQ(target.hides, 1) << c.what;
    EXPECT_EQ(tree.manager.GetToolTipControl(), nullptr) << c.what;
    target.shown.clear();
    // After the hide, waiting a full delay again must not bring the tip back.
    EXPECT_FALSE(shownAfterDelay()) << c.what << ": no tip comes back without a new hover";
  }

  // Releases the press left over from the "a press" case, so the next moves are not made with the
  // button held.
  test::ReleaseAt(tree.manager, test::Center(tree.Find("plain")));

  // Leaving before the delay runs out shows nothing.
  test::MoveTo(tree.manager, test::Center(tree.Find("other")));
  test::MoveTo(tree.manager, test::Center(tree.Find("plain")));
  EXPECT_FALSE(shownAfterDelay());

  // A control removed while its tip shows takes the tip with it.
  test::MoveTo(tree.manager, test::Center(tree.Find("other")));
  ASSERT_TRUE(shownAfterDelay());
  target.hides = 0;
  // Removing the control that owns the visible tip hides it once and clears the tip control.
  static_cast<CContainerUI*>(tree.root)->Remove(tree.Find("other"));
  EXPECT_EQ(target.hides, 1);
  EXPECT_EQ(tree.manager.GetToolTipControl(), nullptr);
  // Detaches the recorder, which is declared after the tree and is therefore destroyed before it.
  tree.manager.Init(nullptr);
}

TEST(PaintManager, PaintsOnlyWhatIsAskedAndCountsPaints) {
  BuiltTree tree("<HorizontalLayout><Control name='red' bkcolor='#FFFF0000'/><Control name='blue' bkcolor='#FF0000FF'/>"
                 "</HorizontalLayout>",
                 {20, 10});
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setClipRect(0, 0, 10, 10);
  // Each control is 10 wide in the 20x10 root. Painting only 0..10 fills red, and leaves the blue
  // half black at x=15.
  tree.manager.Paint(painter, {0, 0, 10, 10});
  painter.end();
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(15, 2), qRgb(0, 0, 0));
  EXPECT_EQ(tree.manager.PaintCount(), 1);
}

// A repaint of part of the window must leave exactly what a whole paint
// leaves: rounded clips and borders are skipped only where the part misses
// them. Each part is first filled with a colour no control uses.
TEST(PaintManager, APartRepaintedLooksAsAfterAWholePaint) {
  // The window paints its whole background, as the main window does.
  BuiltTree tree("<HorizontalLayout bkcolor='#FF101010'>"
                 "<VerticalLayout bkcolor='#FF203040' bordersize='2' bordercolor='#FFE0E0E0' borderround='12,12'"
                 " inset='10,10,10,10'>"
                 "<Control name='spot' bkcolor='#A02FB4A0' bordersize='2' bordercolor='#FF16191E' borderround='8,8'/>"
                 "</VerticalLayout></HorizontalLayout>",
                 {80, 60});
  // The clip and the rectangle passed to Paint match, as in a partial window repaint.
  const auto paint = [&tree](QImage& image, const RECT& rc) {
    QPainter painter(&image);
    painter.setClipRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    tree.manager.Paint(painter, rc);
  };
  QImage whole(80, 60, QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::black);
  paint(whole, {0, 0, 80, 60});

  const struct {
    const char* what;
    RECT part;
  } parts[] = {
      {"inside the spot", {30, 25, 40, 32}},
      {"a corner of the spot", {8, 8, 16, 16}},
      {"the spot's top edge", {30, 9, 40, 13}},
      {"the panel's corner", {0, 0, 6, 6}},
      {"the panel's edge band", {30, 57, 40, 60}},
      {"between panel edge and spot", {30, 2, 40, 10}},
      {"everything", {0, 0, 80, 60}},
  };
  for (const auto& c : parts) {
    // Magenta is painted over the part first, so any pixel that the repaint skips or paints
    // differently makes the image unequal to the whole paint.
    QImage image = whole.copy();
    {
      QPainter fill(&image);
      fill.fillRect(QRect(c.part.left, c.part.top, c.part.right - c.part.left, c.part.bottom - c.part.top),
                    Qt::magenta);
    }
    paint(image, c.part);
    // The parts include the spot (10..70 by 10..50, inside the inset) at its corner, its edge and
    // its middle, as well as the panel's rounded corner and its 2-pixel border band.
    EXPECT_TRUE(image == whole) << c.what;
  }
}

}  // namespace
}  // namespace zodez
