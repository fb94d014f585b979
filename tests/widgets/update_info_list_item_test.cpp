// The update list item: its parts from the shipped layout, what each status
// shows, and the hot frame.

#include <gtest/gtest.h>

#include "widgets/update_info_list_item.h"
#include "widgets_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;

// The real skin holds the item's layout; a list with a red hot colour.
struct ItemTree {
  // UseShippedSkin runs as the constructor's argument, so the widgets are registered and the
  // resource path is set before BuiltTree parses the layout into a 500 x 100 window.
  ItemTree() : tree(UseShippedSkin(), {500, 100}) {}
  static QString UseShippedSkin() {
    test::WidgetSkin();  // the widgets registered
    // Replaces the folder WidgetSkin just set, so the item's own layout is loaded from the real
    // skin.
    CPaintManagerUI::SetResourcePath(ZODEZ_SOURCE_DIR "/skin");
    return "<List name='l' itemhotbkcolor='#FFFF0000' itembkcolor='#FF000000'>"
           "<UpdateInfoListItem name='i'/><Control name='away' height='40'/></List>";
  }
  CUpdateInfoListItemUI& Item() const { return *tree.Get<CUpdateInfoListItemUI>("i"); }
  // A part missing from the layout counts as not shown rather than failing.
  bool Shown(const char* part) const {
    CControlUI* control = tree.manager.FindSubControlByName(&Item(), part);
    return control && control->IsVisible();
  }
  BuiltTree tree;
};

TEST(UpdateInfoListItem, LayoutMadeItemFindsItsParts) {
  ItemTree t;
  ASSERT_NE(t.tree.Get<CUpdateInfoListItemUI>("i"), nullptr);
  CUpdateInfoListItemUI& item = t.Item();
  item.SetTitle("Mouse");
  item.SetLocalVersionText("V0100");
  item.SetServerVersionText("V0104");
  EXPECT_EQ(item.GetTitle(), "Mouse");
  // The local version has no getter in this test, so it is read from the "OldRev" part directly.
  EXPECT_EQ(t.tree.manager.FindSubControlByName(&item, "OldRev")->GetText(), "V0100");
  EXPECT_EQ(item.GetServerVersionText(), "V0104");
  item.SetProgress(42);
  // The percentage is formatted into the progress part: 42 becomes "42%".
  EXPECT_EQ(t.tree.manager.FindSubControlByName(&item, "update_progress_value")->GetText(), "42%");
}

TEST(UpdateInfoListItem, StatusShowsItsMarksAndTitleColours) {
  struct Case {
    int status;
    bool busy;
    bool done;
    DWORD title;
    DWORD disabled;
  } cases[] = {
      {0, false, false, 0xFFFFFFFF, 0xFF666666}, {1, false, false, 0xFF0099FF, 0xFF0078C8},
      {3, false, false, 0xFF0099FF, 0xFF0078C8}, {4, true, false, 0xFF0099FF, 0xFF0078C8},
      {5, false, true, 0xFF0099FF, 0xFF0078C8},  {6, true, false, 0xFF0099FF, 0xFF0078C8},
      {7, false, false, 0xFFFFFFFF, 0xFF666666}, {8, false, false, 0xFF0099FF, 0xFF0078C8},
  };
  // Each case builds a fresh item. Statuses 4 and 6 show the busy mark and percentage, 5 only the
  // done mark, and 0 and 7 keep a white title while the others turn it blue.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ItemTree t;
    CUpdateInfoListItemUI& item = t.Item();
    auto* check = dynamic_cast<CCheckBoxUI*>(t.tree.manager.FindSubControlByName(&item, "check_name_select"));
    ASSERT_NE(check, nullptr);
    // Disabling the tick first is what lets the next check prove that a status change enables it
    // again.
    check->SetEnabled(false);
    item.SetStatus(c.status);
    EXPECT_EQ(item.GetStatus(), c.status);
    EXPECT_EQ(t.Shown("update_status_ing"), c.busy);
    EXPECT_EQ(t.Shown("update_progress_value"), c.busy);
    EXPECT_EQ(t.Shown("update_status_ok"), c.done);
    EXPECT_EQ(check->GetTextColor(), c.title);
    EXPECT_TRUE(check->IsEnabled()) << "a status change enables the tick";

    // The same status again changes nothing, not even the tick.
    check->SetEnabled(false);
    item.SetStatus(c.status);
    EXPECT_FALSE(check->IsEnabled());
  }
}

TEST(UpdateInfoListItem, TickRaisesSelectChangedAndHotFrameOnlyWhenUnticked) {
  ItemTree t;
  CUpdateInfoListItemUI& item = t.Item();
  item.SetStatus(1);
  // Lays the tree out so that GetPos returns the item's real rectangle.
  t.tree.Relayout();
  const RECT rc = item.GetPos();
  auto frameRed = [&] {
    const QImage image = test::PaintTree(t.tree.manager, t.tree.size);
    // Samples the item's top edge at its middle, where the list's red hot colour shows while the
    // item is hot.
    return test::Near(image.pixel(rc.left + rc.Width() / 2, rc.top), QColor(255, 0, 0));
  };
  test::MoveTo(t.tree.manager, {rc.right - 20, (rc.top + rc.bottom) / 2});  // over the version labels
  EXPECT_TRUE(frameRed());
  item.SetChecked(true);
  EXPECT_TRUE(item.IsChecked());
  // Ticking raises exactly one select-changed notice, named after the tick part.
  EXPECT_EQ(t.tree.log.Lines().filter("selectchanged:check_name_select").size(), 1);
  // Once ticked, the item no longer paints the hot colour even with the mouse still over it.
  EXPECT_FALSE(frameRed());
  item.SetChecked(false, false);
  // Moving onto the other control, after unticking, leaves the item without its hot frame.
  test::MoveTo(t.tree.manager, test::Center(t.tree.Find("away")));
  EXPECT_FALSE(frameRed());
}

}  // namespace
}  // namespace zodez
