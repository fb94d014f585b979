// The picture buttons: the delete corner of the hand image button and the
// draggable source window of the hand image select button.

#include <gtest/gtest.h>

#include "widgets/hand_img_button.h"
#include "widgets/hand_img_select_button.h"
#include "widgets/picture_attribute.h"
#include "widgets_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;

// A 100 x 80 button at the window's top-left: the delete corner spans
// x 70..90 and y 51..71.
const char* kHandLayout =
    "<VerticalLayout><HandImgButton name='h' width='100' height='80' normalimage='grey.png'"
    " handimage='white.png' deletenormalimage='red.png' deletehotimage='green.png'/><Control name='away'/>"
    "</VerticalLayout>";

// The press, move and release hit the same point. One click type is expected per point, never
// both. Per the cases, the corner includes x 70 to 89 and y 51 to 70.
TEST(HandImgButton, ReleaseInTheDeleteCornerSendsOnlyTheDeleteClick) {
  test::WidgetSkin();
  struct Case {
    POINT at;
    const char* sent;
  };
  const Case cases[] = {
      {{80, 60}, "click_handdelete"}, {{70, 51}, "click_handdelete"}, {{89, 70}, "click_handdelete"},
      {{90, 60}, "click"} /* right edge is outside */, {{80, 71}, "click"}, {{69, 60}, "click"},
      {{80, 50}, "click"}, {{20, 20}, "click"},
  };
  for (const Case& c : cases) {
    // A fresh tree per case keeps hot state and the event log from leaking between points.
    BuiltTree tree(kHandLayout, {200, 200});
    test::MoveTo(tree.manager, c.at);
    test::PressAt(tree.manager, c.at);
    test::ReleaseAt(tree.manager, c.at);
    // Keeps every logged type containing "click", so a release that sent both would list two.
    QStringList clicks = tree.log.Types().filter("click");
    EXPECT_EQ(clicks, QStringList({c.sent})) << c.at.x << "," << c.at.y;
  }
}

TEST(HandImgButton, EnterMoveAndLeaveDriveTheHotStatesAndNotify) {
  test::WidgetSkin();
  BuiltTree tree(kHandLayout, {200, 200});
  auto* button = tree.Get<CHandImgButtonUI>("h");
  ASSERT_NE(button, nullptr);
  // The skin has white.png, so the bare file name is returned wrapped as a description.
  EXPECT_EQ(button->GetHandImage(), "file='white.png'") << "a file of the skin becomes a description";

  test::MoveTo(tree.manager, {20, 20});
  EXPECT_FALSE(button->IsDeleteHot());
  QImage image = test::PaintTree(tree.manager, {200, 200});
  // White is the hand picture and red the corner's normal picture; grey only returns after
  // leaving.
  EXPECT_TRUE(test::Near(image.pixel(20, 20), Qt::white)) << "hand picture while hovered";
  EXPECT_TRUE(test::Near(image.pixel(80, 60), QColor(220, 0, 0))) << "corner in its normal picture";

  test::MoveTo(tree.manager, {80, 60});
  EXPECT_TRUE(button->IsDeleteHot());
  image = test::PaintTree(tree.manager, {200, 200});
  EXPECT_TRUE(test::Near(image.pixel(80, 60), QColor(0, 200, 0))) << "corner in its hot picture";

  test::MoveTo(tree.manager, {150, 150});
  image = test::PaintTree(tree.manager, {200, 200});
  EXPECT_TRUE(test::Near(image.pixel(20, 20), QColor(128, 128, 128))) << "plain picture once left";
  // Moving inside the button between corner and body logs nothing; only entering and leaving
  // notify.
  EXPECT_EQ(tree.log.Types(), QStringList({"msenter", "msleave"}));
}

TEST(PictureAttribute, FileNamesBecomeDescriptionsAndDescriptionsStay) {
  test::WidgetSkin();
  // A file the skin has is wrapped, an unknown file or an existing description is kept as given,
  // and an empty value stays empty.
  const std::pair<QString, QString> cases[] = {
      {"white.png", "file='white.png'"},
      {"missing.png", "missing.png"},
      {"file='white.png' fade='100'", "file='white.png' fade='100'"},
      {"", ""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(PictureDescription(value), expected) << value.toStdString();
}

// A 40 x 30 button showing the 100 x 60 picture "big.png".
const char* kSelectLayout =
    "<VerticalLayout><HandImgSelectButton name='s' width='40' height='30' handimage='big.png' cursor='hand'/>"
    "<HandImgSelectButton name='small' width='40' height='30' handimage='grey.png' cursor='bogus'/>"
    "<Control/></VerticalLayout>";

TEST(HandImgSelectButton, ALargePictureIsDrawnThroughAWindowTheSizeOfTheButton) {
  test::WidgetSkin();
  BuiltTree tree(kSelectLayout, {200, 200});
  auto* big = tree.Get<CHandImgSelectButtonUI>("s");
  auto* small = tree.Get<CHandImgSelectButtonUI>("small");
  ASSERT_NE(big, nullptr);
  // The window starts at 0,0 with the button's 40 × 30 size, so its right and bottom are 40 and
  // 30.
  EXPECT_EQ(big->GetPictureSize(), QSize(100, 60));
  EXPECT_EQ(big->GetDrawnImage(), "file='big.png' source='0,0,40,30'");
  // No source window when the picture fits, leaving the trailing space after the file.
  EXPECT_EQ(small->GetDrawnImage(), "file='grey.png' ") << "a picture that fits is drawn whole";
  EXPECT_EQ(big->GetCursor(), Qt::PointingHandCursor);
  EXPECT_EQ(small->GetCursor(), Qt::ArrowCursor) << "an unknown cursor keeps the arrow";
}

TEST(HandImgSelectButton, DraggingShiftsTheWindowAndStopsAtThePicturesEdges) {
  test::WidgetSkin();
  struct Case {
    const char* what;
    POINT move;  // from the press at (10, 10)
    const char* drawn;
  };
  // The window moves by the total move since the press: 15,12 gives left 15, top 12, right 55 and
  // bottom 42. It is clamped at 100 − 40 = 60 and 60 − 30 = 30 on the far edges, and at 0 on the
  // near ones.
  const Case cases[] = {
      {"a small move", {15, 12}, "file='big.png' source='15,12,55,42'"},
      {"past the right and bottom edges", {500, 500}, "file='big.png' source='60,30,100,60'"},
      {"past the left and top edges", {-50, -50}, "file='big.png' source='0,0,40,30'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltTree tree(kSelectLayout, {200, 200});
    auto* button = tree.Get<CHandImgSelectButtonUI>("s");
    test::PressAt(tree.manager, {10, 10});
    // A halfway move first shows that the shift follows the total distance from the press, not the
    // last step.
    test::MoveTo(tree.manager, {10 + c.move.x / 2, 10 + c.move.y / 2});
    test::MoveTo(tree.manager, {10 + c.move.x, 10 + c.move.y});
    EXPECT_EQ(button->GetDrawnImage(), c.drawn);
    test::ReleaseAt(tree.manager, {10 + c.move.x, 10 + c.move.y});
    const QString after = button->GetDrawnImage();
    test::MoveTo(tree.manager, {5, 5});
    EXPECT_EQ(button->GetDrawnImage(), after) << "moves after the release change nothing";
  }
}

// Matching ignores case, as "IBEAM" shows.
TEST(HandImgSelectButton, CursorNamesMapToStandardCursors) {
  const std::pair<const char*, Qt::CursorShape> cases[] = {
      {"arrow", Qt::ArrowCursor},          {"IBEAM", Qt::IBeamCursor},         {"wait", Qt::WaitCursor},
      {"cross", Qt::CrossCursor},          {"uparrow", Qt::UpArrowCursor},     {"sizenwse", Qt::SizeFDiagCursor},
      {"sizenesw", Qt::SizeBDiagCursor},   {"sizewe", Qt::SizeHorCursor},      {"sizens", Qt::SizeVerCursor},
      {"sizeall", Qt::SizeAllCursor},      {"no", Qt::ForbiddenCursor},        {"hand", Qt::PointingHandCursor},
  };
  for (const auto& [name, shape] : cases) {
    Qt::CursorShape parsed = Qt::BlankCursor;
    EXPECT_TRUE(CHandImgSelectButtonUI::ParseCursor(name, parsed)) << name;
    EXPECT_EQ(parsed, shape) << name;
  }
  // An unknown name returns false and leaves the output as it was.
  Qt::CursorShape untouched = Qt::BlankCursor;
  EXPECT_FALSE(CHandImgSelectButtonUI::ParseCursor("pointer", untouched));
  EXPECT_EQ(untouched, Qt::BlankCursor);
}

}  // namespace
}  // namespace zodez
