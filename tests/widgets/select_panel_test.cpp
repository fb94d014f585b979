// Rubber-band selection of device hot-spots: which buttons a drag selects,
// whatever its direction, and that a plain click selects nothing.

#include <gtest/gtest.h>

#include "widgets/device_key_button.h"
#include "widgets/select_panel.h"
#include "widgets_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;

// A 300 x 200 panel with three 40 x 40 keys in a row at x 20, 120, 220
// (y 20..60) and a light button below the first (y 120..160), plus a
// non-key control that a band never selects.
const char* kPanelLayout =
    "<VerticalLayout><SelectPanel name='panel' width='300' height='200'>"
    "<DeviceKeyButton name='key_0' float='true' pos='20,20,60,60'/>"
    "<DeviceKeyButton name='key_1' float='true' pos='120,20,160,60'/>"
    "<DeviceKeyButton name='key_2' float='true' pos='220,20,260,60'/>"
    "<DeviceKeyButton name='light_0' float='true' pos='20,120,60,160'/>"
    "<Button name='other' float='true' pos='120,120,160,160'/>"
    "</SelectPanel></VerticalLayout>";

QString Selected(const BuiltTree& tree) {
  QStringList names;
  for (const char* name : {"key_0", "key_1", "key_2", "light_0"}) {
    if (tree.Get<CDeviceKeyButtonUI>(name)->IsSelected()) names << name;
  }
  return names.join(',');
}

void Drag(CPaintManagerUI& manager, POINT from, POINT to) {
  test::PressAt(manager, from);
  test::MoveTo(manager, {(from.x + to.x) / 2, (from.y + to.y) / 2});
  test::MoveTo(manager, to);
  test::ReleaseAt(manager, to);
}

TEST(SelectPanel, ADragSelectsTheKeysItMeetsInAnyDirection) {
  test::WidgetSkin();
  struct Case {
    const char* what;
    POINT from, to;
    const char* selected;
  };
  const Case cases[] = {
      {"left to right over the first two keys", {5, 5}, {130, 70}, "key_0,key_1"},
      {"right to left over the same keys", {130, 70}, {5, 5}, "key_0,key_1"},
      {"bottom-left to top-right", {5, 70}, {130, 5}, "key_0,key_1"},
      {"down the first column", {10, 5}, {30, 190}, "key_0,light_0"},
      {"through empty space only", {70, 70}, {110, 110}, ""},
      {"everything", {295, 195}, {2, 2}, "key_0,key_1,key_2,light_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltTree tree(kPanelLayout, {300, 200});
    Drag(tree.manager, c.from, c.to);
    EXPECT_EQ(Selected(tree), c.selected);
    EXPECT_EQ(tree.log.Lines().filter("click_select_end"), QStringList({"click_select_end:panel"}));
    auto* panel = tree.Get<CSelectPanelUI>("panel");
    EXPECT_FALSE(panel->IsArmed());
    EXPECT_FALSE(panel->IsDragging());
  }
}

TEST(SelectPanel, APlainClickSelectsNothingAndSendsNothing) {
  test::WidgetSkin();
  BuiltTree tree(kPanelLayout, {300, 200});
  Drag(tree.manager, {5, 5}, {130, 70});
  ASSERT_EQ(Selected(tree), "key_0,key_1");
  tree.log.Clear();

  test::PressAt(tree.manager, {200, 150});
  test::ReleaseAt(tree.manager, {200, 150});
  EXPECT_EQ(tree.log.Count("click_select_end"), 0);
  EXPECT_EQ(Selected(tree), "key_0,key_1") << "the last selection stands";

  // A new drag replaces the selection rather than adding to it.
  Drag(tree.manager, {290, 10}, {200, 70});
  EXPECT_EQ(Selected(tree), "key_2");
}

TEST(SelectPanel, PressingOnAKeyOrADisabledPanelStartsNoBand) {
  test::WidgetSkin();
  BuiltTree tree(kPanelLayout, {300, 200});
  // The press lands on a key: the key takes the mouse, the panel never arms.
  Drag(tree.manager, {40, 40}, {140, 40});
  EXPECT_EQ(tree.log.Count("click_select_end"), 0);
  EXPECT_EQ(Selected(tree), "");

  tree.Get<CSelectPanelUI>("panel")->SetEnabled(false);
  Drag(tree.manager, {5, 5}, {130, 70});
  EXPECT_EQ(tree.log.Count("click_select_end"), 0);
  EXPECT_EQ(Selected(tree), "");
}

}  // namespace
}  // namespace zodez
