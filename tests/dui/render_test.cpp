// Image descriptions and their drawing, checked pixel by pixel on small
// images written for the test.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "dui/render_engine.h"
#include "dui_test_support.h"

namespace zodez {
namespace {

TEST(ImageDescription, ParsesEveryKeyAndRejectsMalformedOnes) {
  const TDrawInfo plain = CRenderEngine::ParseImageString("images/a.png");
  // A string without key='value' pairs is taken as just the file name.
  EXPECT_TRUE(plain.valid);
  EXPECT_EQ(plain.file, "images/a.png");

  const TDrawInfo full = CRenderEngine::ParseImageString(
      "file='a.png' dest='1,2,3,4' source=\"5,6,7,8\" corner='2,2,2,2' mask='#FFFF00FF' fade='300' hole='true' "
      "xtiled='true' ytiled='false' hsl='200,-20,10'");
  EXPECT_TRUE(full.valid);
  EXPECT_TRUE(full.hasDest);
  EXPECT_EQ(full.dest, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(full.source, (RECT{5, 6, 7, 8}));
  EXPECT_EQ(full.corner, (RECT{2, 2, 2, 2}));
  EXPECT_TRUE(full.hasMask);
  EXPECT_EQ(full.mask, 0xFFFF00FFu);
  // A fade of 300 is clamped to 255.
  EXPECT_EQ(full.fade, 255) << "fade is limited to 0-255";
  EXPECT_TRUE(full.hole);
  EXPECT_TRUE(full.xtiled);
  EXPECT_FALSE(full.ytiled);
  // The hue of 200 is limited to 180.
  EXPECT_EQ(full.hue, 180);
  EXPECT_EQ(full.saturation, -20);

  // res names the image in place of file, and restype='svg' sets the svg flag.
  EXPECT_EQ(CRenderEngine::ParseImageString("res='IMG_LOGO' restype='svg'").file, "IMG_LOGO");
  EXPECT_TRUE(CRenderEngine::ParseImageString("res='IMG_LOGO' restype='svg'").svg);

  // Each case fails to parse: an unclosed quote, an unquoted value, a description without a file,
  // and a key without a value.
  for (const char* bad : {"file='a.png", "file=a.png", "dest='1,2,3,4'", "file='a.png' dest"}) {
    EXPECT_FALSE(CRenderEngine::ParseImageString(bad).valid) << bad;
  }
}

class DrawImageTest : public ::testing::Test {
 protected:
  // Writes a 4x4 PNG and a green SVG into a fresh folder and makes it the resource path, so
  // descriptions resolve relative to it.
  void SetUp() override {
    test::App();
    // 4 x 4: left half red, right half blue; the corner pixel (0,0) magenta.
    QImage source(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) source.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    source.setPixel(0, 0, qRgb(255, 0, 255));
    QByteArray png;
    {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      source.save(&buffer, "PNG");
    }
    m_dir = test::WriteFiles({{"img.png", png},
                              {"shape.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                            "<rect width='10' height='10' fill='#00FF00'/></svg>"}});
    CPaintManagerUI::SetResourcePath(m_dir);
  }
  // Clears the resource path so later tests do not resolve names against this fixture's folder.
  void TearDown() override { CPaintManagerUI::SetResourcePath(QString()); }

  // Draws DESCRIPTION into a 16 x 16 black canvas inside RC.
  QImage Draw(const QString& description, RECT rc = {0, 0, 16, 16}, bool* drawn = nullptr) {
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    // The return value tells whether anything was drawn. It is passed back through DRAWN when the
    // caller asks for it.
    const bool ok = CRenderEngine::DrawImageString(painter, m_manager, rc, description);
    painter.end();
    if (drawn) *drawn = ok;
    return canvas;
  }

  QString m_dir;
  CPaintManagerUI m_manager;
};

TEST_F(DrawImageTest, DestSourceMaskAndFade) {
  QImage out = Draw("img.png");
  // Stretched 4x4 to 16x16, each source pixel covers 4x4 canvas pixels: x=12 maps to source column
  // 3 (blue), and x=4 to column 1 (red).
  EXPECT_EQ(out.pixel(12, 12), qRgb(0, 0, 255)) << "stretched over the control";
  EXPECT_EQ(out.pixel(4, 12), qRgb(255, 0, 0));

  out = Draw("file='img.png' dest='8,8,12,12'");
  EXPECT_EQ(out.pixel(4, 4), qRgb(0, 0, 0)) << "outside dest stays untouched";
  EXPECT_EQ(out.pixel(11, 11), qRgb(0, 0, 255));

  out = Draw("file='img.png' source='2,0,4,4'");
  EXPECT_EQ(out.pixel(1, 8), qRgb(0, 0, 255)) << "only the blue half is drawn";

  out = Draw("file='img.png' mask='#FFFF00FF'");
  // Canvas (1,1) maps to source (0,0), the magenta pixel, which the mask makes transparent over
  // the black canvas.
  EXPECT_EQ(out.pixel(1, 1), qRgb(0, 0, 0)) << "the mask colour is transparent";

  out = Draw("file='img.png' fade='128'");
  // Full red at 128/255 over black gives a red of about 128.
  EXPECT_NEAR(qRed(out.pixel(4, 12)), 128, 2);

  // The control starts at (4,4), so dest 0..8 covers canvas 4..12. Point (10,10) is 6 pixels in,
  // which maps to source column 3 (blue).
  out = Draw("file='img.png' dest='0,0,8,8'", {4, 4, 16, 16});
  EXPECT_EQ(out.pixel(2, 2), qRgb(0, 0, 0)) << "dest is relative to the control";
  EXPECT_EQ(out.pixel(10, 10), qRgb(0, 0, 255));
}

TEST_F(DrawImageTest, CornersTilesAndHole) {
  // Corner 2 keeps the two-pixel halves unstretched at both ends.
  QImage out = Draw("file='img.png' corner='2,0,2,0'");
  EXPECT_EQ(out.pixel(1, 8), qRgb(255, 0, 0));
  EXPECT_EQ(out.pixel(14, 8), qRgb(0, 0, 255));

  out = Draw("file='img.png' corner='1,1,1,1' hole='true'");
  EXPECT_EQ(out.pixel(8, 8), qRgb(0, 0, 0)) << "the middle is left out";
  // Only the middle is left out: the left edge band at x=0 is still drawn.
  EXPECT_NE(out.pixel(0, 8), qRgb(0, 0, 0));

  out = Draw("file='img.png' xtiled='true' ytiled='true'");
  // Tiles stay 4 pixels wide: x=5 is 5 mod 4 = column 1 (red), and x=6 is column 2 (blue).
  EXPECT_EQ(out.pixel(5, 5), qRgb(255, 0, 0)) << "second tile, left half";
  EXPECT_EQ(out.pixel(6, 5), qRgb(0, 0, 255));
}

TEST_F(DrawImageTest, SvgHslAndTint) {
  QImage out = Draw("shape.svg");
  EXPECT_EQ(out.pixel(8, 8), qRgb(0, 255, 0));

  out = Draw("file='img.png' hsl='120,0,0'");
  EXPECT_EQ(out.pixel(4, 12), qRgb(0, 255, 0)) << "red turned by 120 degrees is green";

  // Light colour values carry red in bits 0-7, blue in 8-15, green in 16-23.
  struct TintCase {
    DWORD value;
    int strength;
    int mark;
    QRgb expected;
  };
  const TintCase tints[] = {
      {0x0000FF, 255, 1, qRgb(255, 0, 0)},   {0x00FF00, 255, 1, qRgb(0, 0, 255)},
      {0xFF0000, 255, 1, qRgb(0, 255, 0)},   {0x0000FF, 0, 1, qRgb(0, 0, 0)},
      {0x0000FF, 255, 0, qRgb(0, 0, 0)},
  };
  for (const TintCase& t : tints) {
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    // Canvas (8,8) maps to a blue source pixel, yet at full strength each expected colour comes
    // from the tint value alone. A strength of 0 leaves black, and a mark of 0 draws nothing and
    // returns false.
    const bool drawn = CRenderEngine::DrawImageTinted(painter, m_manager, {0, 0, 16, 16}, "img.png", t.value,
                                                      t.strength, t.mark);
    painter.end();
    EXPECT_EQ(drawn, t.mark != 0) << std::hex << t.value;
    EXPECT_EQ(canvas.pixel(8, 8), t.expected) << std::hex << t.value << " strength " << std::dec << t.strength;
  }
}

TEST_F(DrawImageTest, MissingImageIsLoggedOnceAndDrawsNothing) {
  test::LogLines log;
  bool drawn = true;
  QImage out = Draw("nope.png", {0, 0, 16, 16}, &drawn);
  EXPECT_FALSE(drawn);
  // The same missing file with a different description must not log a second time, so only one
  // line is expected.
  Draw("file='nope.png' fade='10'", {0, 0, 16, 16}, &drawn);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(log.lines.size(), 1);
  EXPECT_EQ(out.pixel(8, 8), qRgb(0, 0, 0));
}

TEST(DrawText, AlignmentAndEllipsis) {
  test::App();
  CPaintManagerUI manager;
  manager.SetDefaultFont("DejaVu Sans", 12, false, false, false);
  QImage canvas(200, 20, QImage::Format_ARGB32);
  // Returns the first and last canvas columns that hold a pixel with red above 128, or -1 for both
  // when none is found.
  auto columnsWithInk = [&canvas] {
    int first = -1, last = -1;
    for (int x = 0; x < canvas.width(); ++x) {
      for (int y = 0; y < canvas.height(); ++y) {
        if (qRed(canvas.pixel(x, y)) > 128) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return std::make_pair(first, last);
  };
  auto draw = [&](const QString& text, unsigned style) {
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    CRenderEngine::DrawText(painter, manager, {0, 0, 200, 20}, text, 0xFFFF0000, -1, style | DT_VCENTER | DT_SINGLELINE);
  };
  draw("abc", DT_LEFT);
  EXPECT_LT(columnsWithInk().first, 5);
  draw("abc", DT_RIGHT);
  EXPECT_GT(columnsWithInk().second, 190);
  draw("abc", DT_CENTER);
  // The midpoint of the inked columns must sit within 5 pixels of the canvas centre, 100.
  EXPECT_NEAR((columnsWithInk().first + columnsWithInk().second) / 2, 100, 5);
  const QString longText(100, 'W');
  // 100 "W"s are far wider than the 200-pixel rectangle, so the text is drawn with an end
  // ellipsis.
  draw(longText, DT_LEFT | DT_END_ELLIPSIS);
  EXPECT_LE(columnsWithInk().second, 200);
}

}  // namespace
}  // namespace zodez
