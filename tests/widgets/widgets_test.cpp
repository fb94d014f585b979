// The device hot-spot button, the progress ring, the chart, the native
// window holder and the registration of every custom class: what they draw
// and the attributes they read.

#include <gtest/gtest.h>

#include <QWidget>

#include "dui/container.h"
#include "widgets/chart_view.h"
#include "widgets/circle_progress.h"
#include "widgets/device_key_button.h"
#include "widgets/redio_macro_button.h"
#include "widgets/wnd.h"
#include "widgets_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;
using test::Near;
using test::PaintTree;
using test::WidgetSkin;

// A 60 x 20 key button over a strip the mouse can move to. Its light image
// covers the left third, the unset image the middle third, the set image the
// right third, so one painted image shows which of them were drawn.
const char* kKeyLayout =
    "<VerticalLayout><Control name='away' height='20'/>"
    "<DeviceKeyButton name='key_0' width='60' height='20' normalimage='grey.png' hotimage='grey.png'"
    " lightimage=\"file='white.png' dest='0,0,20,20'\" keyunsetimage=\"file='red.png' dest='20,0,40,20'\""
    " keysetimage=\"file='green.png' dest='40,0,60,20'\"/><Control/></VerticalLayout>";

// Each case builds its own tree, and the three thirds of one painted image tell which of the
// light, unset and set images were drawn over the grey button.
TEST(DeviceKeyButton, PaintsLightUnsetAndSetImagesByItsMarks) {
  WidgetSkin();
  const QColor grey(128, 128, 128), red(220, 0, 0), green(0, 200, 0), blue(0, 0, 255);
  struct Case {
    const char* what;
    int tintMark, hovered, unsetMark, unsetShown, keyHidden;
    bool light, unset, set;
  };
  const Case cases[] = {
      {"initial state draws the button alone", 0, 0, 0, 0, 1, false, false, false},
      {"tint shown away from the mouse", 1, 0, 0, 0, 1, true, false, false},
      {"tint hidden while hovered", 1, 1, 0, 0, 1, false, false, false},
      {"selected key shows its set image", 0, 0, 0, 0, 0, false, false, true},
      {"unset shown together with the set image", 0, 0, 0, 1, 0, false, true, true},
      {"unset mark hides the set image", 0, 0, 1, 0, 0, false, true, false},
      {"unset mark with the tint keeps the tint", 1, 0, 1, 1, 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltTree tree(kKeyLayout, {60, 60});
    auto* key = tree.Get<CDeviceKeyButtonUI>("key_0");
    ASSERT_NE(key, nullptr);
    key->SetTint(0x0000FF00, 255, static_cast<std::uint8_t>(c.tintMark));  // blue: bits 8-15
    key->SetUnsetMark(c.unsetMark);
    key->SetUnsetShown(c.unsetShown);
    key->SetKeyImageHidden(c.keyHidden);
    // Hovering means the mouse rests on the key's centre; otherwise it rests on the strip above.
    test::MoveTo(tree.manager, c.hovered ? test::Center(key) : test::Center(tree.Find("away")));
    const QImage image = PaintTree(tree.manager, {60, 60});
    // The key sits below the 20-pixel strip, so top + 10 is the middle row of the key.
    const int y = key->GetPos().top + 10;
    // Columns 10, 30 and 50 are the middles of the light, unset and set thirds.
    EXPECT_TRUE(Near(image.pixel(10, y), c.light ? blue : grey)) << "light third";
    EXPECT_TRUE(Near(image.pixel(30, y), c.unset ? red : grey)) << "unset third";
    EXPECT_TRUE(Near(image.pixel(50, y), c.set ? green : grey)) << "set third";
  }
}

// With the tint on, hovering shows grey in the light third and moving away shows blue again.
TEST(DeviceKeyButton, MovingTheMouseAwayBringsTheTintBack) {
  WidgetSkin();
  BuiltTree tree(kKeyLayout, {60, 60});
  auto* key = tree.Get<CDeviceKeyButtonUI>("key_0");
  key->SetTint(0x0000FF00, 255, 1);
  const int y = key->GetPos().top + 10;
  test::MoveTo(tree.manager, test::Center(key));
  EXPECT_TRUE(Near(PaintTree(tree.manager, {60, 60}).pixel(10, y), QColor(128, 128, 128)));
  test::MoveTo(tree.manager, test::Center(tree.Find("away")));
  EXPECT_TRUE(Near(PaintTree(tree.manager, {60, 60}).pixel(10, y), QColor(0, 0, 255)));
}

TEST(DeviceKeyButton, KeepsItsImageAttributesAndPassesTheRestOn) {
  WidgetSkin();
  BuiltTree tree(
      "<VerticalLayout><DeviceKeyButton name='k' lightimage='l.png' keysetimage='s.png' keyunsetimage='u.png'"
      " gmnametextcolor='FF00FF' textcolor='#FF112233' normalimage='grey.png'/></VerticalLayout>");
  auto* key = tree.Get<CDeviceKeyButtonUI>("k");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetClass(), "DeviceKeyButton");
  EXPECT_EQ(key->GetLightImage(), "l.png");
  EXPECT_EQ(key->GetKeySetImage(), "s.png");
  EXPECT_EQ(key->GetKeyUnsetImage(), "u.png");
  EXPECT_EQ(key->GetNormalImage(), "grey.png");
  EXPECT_EQ(key->GetTextColor(), 0xFF112233u) << "the name colour does not reach the button";
  // With no attributes for them, the key reads tint value 255, strength 200, tint mark 0 and key
  // image hidden 1.
  EXPECT_EQ(key->GetTintValue(), 255u);
  EXPECT_EQ(key->GetStrength(), 200u);
  EXPECT_EQ(key->GetTintMark(), 0);
  EXPECT_EQ(key->IsKeyImageHidden(), 1);
}

// The notice carries the key's name, and a disabled key sends none.
TEST(DeviceKeyButton, DoubleClickNotifiesOnlyWhileEnabled) {
  WidgetSkin();
  BuiltTree tree(kKeyLayout, {60, 60});
  auto* key = tree.Get<CDeviceKeyButtonUI>("key_0");
  test::DoubleClick(key);
  EXPECT_EQ(tree.log.Count("dbclick"), 1);
  EXPECT_EQ(tree.log.Lines().filter("dbclick").value(0), "dbclick:key_0");
  tree.log.Clear();
  key->SetEnabled(false);
  test::DoubleClick(key);
  EXPECT_EQ(tree.log.Count("dbclick"), 0);
}

// The sweep is (value - min) / (max - min) of 360 degrees: 0..100 at 25 gives 90, 50..150 at 100
// gives 50 / 100 = 180, and a range of zero width gives 0.
TEST(CircleProgress, SweepIsTheValueShareOfTheRange) {
  struct Case {
    int min, max, value;
    double degrees;
  };
  const Case cases[] = {{0, 100, 25, 90}, {0, 100, 100, 360}, {0, 100, 0, 0}, {0, 200, 50, 90},
                        {50, 100, 100, 360}, {50, 150, 100, 180} /* counted from the minimum */,
                        {-100, 100, 0, 180}, {10, 10, 10, 0} /* empty range */};
  for (const Case& c : cases) {
    CCircleProgressUI ring;
    ring.SetMaxValue(c.max);
    ring.SetMinValue(c.min);
    ring.SetValue(c.value);
    EXPECT_DOUBLE_EQ(ring.SweepDegrees(), c.degrees) << c.min << ".." << c.max << " value " << c.value;
  }
}

// Value 25 of 0..100 is a 90-degree sweep, drawn in red from six o'clock clockwise to nine; the
// rest of the ring is the blue background.
TEST(CircleProgress, QuarterValueDrawsTheQuarterRingFromTheBottomClockwise) {
  WidgetSkin();
  BuiltTree tree("<VerticalLayout><CircleProgress name='p' width='100' height='100' min='0' max='100' value='25'"
                 " bkcolor='#FF0000FF' forecolor='#FFFF0000'/></VerticalLayout>",
                 {100, 100});
  auto* ring = tree.Get<CCircleProgressUI>("p");
  ASSERT_NE(ring, nullptr);
  ASSERT_EQ(ring->GetValue(), 25);
  const QImage image = PaintTree(tree.manager, {100, 100});
  const QColor red(255, 0, 0), blue(0, 0, 255);
  // Points on the ring (radius 45 of a 50 disc), by clock position.
  EXPECT_TRUE(Near(image.pixel(18, 82), red)) << "between six and nine o'clock: filled";
  EXPECT_TRUE(Near(image.pixel(82, 82), blue)) << "between three and six: background";
  EXPECT_TRUE(Near(image.pixel(18, 18), blue)) << "between nine and twelve: background";
  EXPECT_TRUE(Near(image.pixel(82, 18), blue)) << "between twelve and three: background";
  // The white centre is drawn over both colours.
  EXPECT_TRUE(Near(image.pixel(50, 50), Qt::white)) << "the middle is covered";
  // The corner keeps the black that PaintTree filled the image with.
  EXPECT_TRUE(Near(image.pixel(2, 2), Qt::black)) << "outside the disc nothing is drawn";
}

// The misspelt view name 'histpgram' is accepted as Histogram. The class name reads "Control", a
// chart without a view attribute is a pie, and a negative shadow height is stored as 0.
TEST(ChartView, ReadsItsAttributes) {
  WidgetSkin();
  BuiltTree tree("<VerticalLayout><ChartView name='c' view='histpgram' showtext='false' showhtml='true' font='2'"
                 " shadowimage='s.png' shadowimageheight='12' pillarimage='p.png' pillarimagewidth='16'/>"
                 "<ChartView name='d' shadowimageheight='-3'/></VerticalLayout>");
  auto* chart = tree.Get<CChartViewUI>("c");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->GetClass(), "Control");
  EXPECT_EQ(chart->GetView(), CChartViewUI::View::Histogram);
  EXPECT_FALSE(chart->IsShowText());
  EXPECT_TRUE(chart->IsShowHtml());
  EXPECT_EQ(chart->GetFontId(), 2);
  EXPECT_EQ(chart->GetShadowImage(), "s.png");
  EXPECT_EQ(chart->GetShadowImageHeight(), 12);
  EXPECT_EQ(chart->GetPillarImage(), "p.png");
  EXPECT_EQ(chart->GetPillarImageWidth(), 16);
  auto* other = tree.Get<CChartViewUI>("d");
  EXPECT_EQ(other->GetView(), CChartViewUI::View::Pie);
  EXPECT_EQ(other->GetShadowImageHeight(), 0) << "a negative height is refused";
}

// With no items only the white background shows; two equal items each take half of the pie.
TEST(ChartView, WithoutItemsOnlyTheBackgroundIsDrawnAndAPieShowsItsSlices) {
  WidgetSkin();
  BuiltTree tree("<VerticalLayout><ChartView name='c' showtext='false' bkcolor='#FFFFFFFF'/></VerticalLayout>",
                 {100, 100});
  auto* chart = tree.Get<CChartViewUI>("c");
  EXPECT_TRUE(Near(PaintTree(tree.manager, {100, 100}).pixel(48, 48), Qt::white));
  chart->AddItem("a", 1);
  chart->AddItem("b", 1);
  chart->AddItem("negative", -5);
  const QImage image = PaintTree(tree.manager, {100, 100});
  // Slices start at twelve o'clock and turn clockwise: a on the right half.
  const int mid = 48;
  // Pixel (68, 48) lies in the right half, which holds the first item's slice in the first item
  // colour.
  EXPECT_TRUE(Near(image.pixel(mid + 20, mid), QColor::fromRgba(CChartViewUI::ItemColor(0))));
  EXPECT_TRUE(Near(image.pixel(mid - 20, mid), QColor::fromRgba(CChartViewUI::ItemColor(1))));
  // A negative value is stored as 0, so that item takes no share of the pie.
  EXPECT_EQ(chart->Items().back().value, 0) << "a negative value has no share";
}

// The holder sits below a 30-pixel control, so the native widget is placed at (0, 30), 200 wide
// and 40 high.
TEST(Wnd, NativeWindowFollowsTheControlsRectangleAndVisibility) {
  WidgetSkin();
  BuiltTree tree("<VerticalLayout name='v'><Control height='30'/><Wnd name='w' height='40'/><Control/>"
                 "</VerticalLayout>",
                 {200, 100});
  auto* holder = tree.Get<CWndUI>("w");
  ASSERT_NE(holder, nullptr);
  QWidget native;
  ASSERT_TRUE(holder->Attach(&native));
  // A second attach fails while a window is already held.
  EXPECT_FALSE(holder->Attach(&native)) << "one window per control";
  EXPECT_EQ(native.geometry(), QRect(0, 30, 200, 40));
  EXPECT_TRUE(native.isVisible());
  EXPECT_TRUE(native.testAttribute(Qt::WA_ShowWithoutActivating));

  holder->SetVisible(false);
  EXPECT_FALSE(native.isVisible());
  holder->SetVisible(true);
  EXPECT_TRUE(native.isVisible());

  tree.manager.SetScale(1.5);
  tree.Relayout();
  // Setting the position again after the relayout moves the native widget to the scaled rectangle:
  // 30, 200 and 40 times 1.5 give 45, 300 and 60.
  holder->SetPos(holder->GetPos());
  EXPECT_EQ(native.geometry(), QRect(0, 45, 300, 60)) << "placed in pixels of the scaled window";
  // Detach hands back the widget that was attached.
  EXPECT_EQ(holder->Detach(), &native);
}

// Each tag builds a class of its own name, except ChartView, whose class name is "Control".
TEST(Registration, EveryCustomTagBuildsItsClass) {
  WidgetSkin();
  struct Case {
    const char* tag;
    const char* cls;
  };
  const Case cases[] = {{"DeviceKeyButton", "DeviceKeyButton"},   {"SelectPanel", "SelectPanel"},
                        {"HandImgButton", "HandImgButton"},       {"HandImgSelectButton", "HandImgSelectButton"},
                        {"RedioMacroButton", "RedioMacroButton"}, {"CircleProgress", "CircleProgress"},
                        {"ChartView", "Control"},                 {"Wnd", "Wnd"}};
  for (const Case& c : cases) {
    BuiltTree tree(QString("<VerticalLayout><%1 name='x'/></VerticalLayout>").arg(c.tag));
    CControlUI* control = tree.Find("x");
    ASSERT_NE(control, nullptr) << c.tag;
    EXPECT_EQ(control->GetClass(), c.cls) << c.tag;
  }
}

TEST(RedioMacroButton, KeepsItsImageAndActsAsAButton) {
  WidgetSkin();
  BuiltTree tree("<VerticalLayout><RedioMacroButton name='r' redioimage='rec.png' height='20'/></VerticalLayout>");
  auto* button = tree.Get<CRedioMacroButtonUI>("r");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetRedioImage(), "rec.png");
  // A click logs exactly one notice, "click:r", so the button notifies like a plain button.
  test::Click(button);
  EXPECT_EQ(tree.log.Lines(), QStringList({"click:r"}));
}

}  // namespace
}  // namespace zodez
