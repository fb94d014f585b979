// The skin checker on the shipped skin and on a skin with one fault of
// every kind, and rendering of the gallery.

#include <gtest/gtest.h>

#include "dui/resource_manager.h"
#include "dui/skin_check.h"
#include "dui_test_support.h"

namespace zodez {
namespace {

// The skin folder in the source tree, located through the build-time define ZODEZ_SOURCE_DIR.
QString ShippedSkin() {
  return QString(ZODEZ_SOURCE_DIR) + "/skin";
}

// Formats each issue as "file: kind: text", the form the expectations below match as substrings.
QStringList Describe(const std::vector<SkinIssue>& issues) {
  QStringList lines;
  for (const SkinIssue& i : issues) lines.append(i.file + ": " + i.kind + ": " + i.text);
  return lines;
}

TEST(SkinCheck, ShippedSkinPasses) {
  test::App();
  SkinChecker checker(ShippedSkin());
  // On failure, the message lists every issue found, one per line.
  const auto issues = checker.CheckAll();
  EXPECT_TRUE(issues.empty()) << Describe(issues).join("\n").toStdString();
  // The checker must also have found the gallery layout among the skin's layouts.
  EXPECT_TRUE(checker.Layouts().contains("gallery.xml"));
  // Empties the shared resource manager so later tests do not start with the shipped skin loaded.
  CResourceManager::GetInstance().Clear();
}

TEST(SkinCheck, ReportsEveryKindOfFault) {
  test::App();
  // The skin holds one fault of each kind: an unknown element class, a name used twice, a missing
  // hotimage, a missing image inside a Style value, an unknown language key, a malformed layout,
  // and no gallery.xml at all.
  const QString dir = test::WriteFiles({
      {"lang/en.xml", "<Language><Text id='known' value='Known'/></Language>"},
      {"images/ok.png", QByteArray()},  // exists; its content is not checked
      {"page.xml",
       "<Window><Style name='s' value=\"bkimage='images/styled_missing.png'\"/>"
       "<VerticalLayout><Gadget name='g'/><Label name='twice'/><Label name='twice'/>"
       "<Button normalimage=\"file='images/ok.png' dest='0,0,4,4'\" hotimage='images/missing.png'/>"
       "<Label text='known' resourcetext='true'/><Label text='unknown_key' resourcetext='true'/>"
       "<SelectPanel name='panel'><DeviceKeyButton name='k'/></SelectPanel></VerticalLayout></Window>"},
      {"broken.xml", "<VerticalLayout><Label></VerticalLayout>"},
      {"res.xml", "<Res/>"},
  });
  SkinChecker checker(dir);
  // All issues are joined into one string, so each expectation below is a substring search.
  const QString all = Describe(checker.CheckAll()).join("\n");
  for (const char* expected : {
           "page.xml: class: unknown class \"Gadget\"",
           "page.xml: duplicate: name \"twice\" is used 2 times",
           "page.xml: image: <Button> hotimage: missing image \"images/missing.png\"",
           "page.xml: image: <Style name=\"s\"> bkimage: missing image \"images/styled_missing.png\"",
           "page.xml: language: <Label>: key \"unknown_key\" missing in lang/en.xml",
           "broken.xml: layout: layout",
           "gallery.xml: required: the layout the code needs is missing",
       }) {
    // The failure message shows the expected line and then the whole report.
    EXPECT_TRUE(all.contains(expected)) << "missing: " << expected << "\nin:\n" << all.toStdString();
  }
  // The trailing quote ends the match at the key's end, so the report about "unknown_key" does not
  // count here.
  EXPECT_FALSE(all.contains("known\"")) << "a present key is fine";
  // Neither SelectPanel nor its DeviceKeyButton child may be reported as an unknown class.
  EXPECT_FALSE(all.contains("SelectPanel")) << "the program's own classes are known";
  // ok.png exists, so the normalimage value with file= and dest= draws no report.
  EXPECT_FALSE(all.contains("ok.png"));
  CResourceManager::GetInstance().Clear();
}

TEST(SkinRender, GalleryRendersAtItsSizeOrTheAskedOne) {
  test::App();
  UseSkinFolder(ShippedSkin());
  ASSERT_TRUE(CResourceManager::GetInstance().SetLanguage("en"));
  QStringList problems;
  // An empty size asks for the layout's own size, which here is 900x640.
  QImage image = RenderLayout("gallery.xml", QSize(), &problems);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(900, 640));
  EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
  // The caption bar's colour at its left end, the window's below it.
  EXPECT_EQ(image.pixel(300, 4), qRgb(0x2B, 0x31, 0x3A));
  EXPECT_EQ(image.pixel(450, 630), qRgb(0x1E, 0x22, 0x28));

  // The given size overrides the layout's own. The actions name an existing tab and a control the
  // layout lacks; only the missing name ends up in problems, and the image is still drawn.
  image = RenderLayout("gallery.xml", QSize(640, 480), &problems, {{"gallery_tab_2", "no_such_control"}, {}});
  EXPECT_EQ(image.size(), QSize(640, 480));
  EXPECT_TRUE(problems.join("\n").contains("no_such_control"));
  // A layout that cannot be found gives a null image rather than an empty one.
  EXPECT_TRUE(RenderLayout("absent.xml", QSize(), &problems).isNull());
  CResourceManager::GetInstance().Clear();
  // The resource path is reset as well, because UseSkinFolder changed it for the whole process.
  CPaintManagerUI::SetResourcePath(QString());
}

TEST(SkinRender, ControlsCanShowALanguageText) {
  test::App();
  UseSkinFolder(ShippedSkin());
  ASSERT_TRUE(CResourceManager::GetInstance().SetLanguage("en"));
  QStringList problems;
  const QImage plain = RenderLayout("XML_MSG.xml", QSize(), &problems);
  ASSERT_FALSE(plain.isNull());
  RenderActions actions;
  // keyTexts maps a control name to a language key. The second entry names no control and must
  // show up in problems.
  actions.keyTexts = {{"MessageText", "message_text_4"}, {"no_such_control", "message_text_5"}};
  const QImage withText = RenderLayout("XML_MSG.xml", QSize(), &problems, actions);
  ASSERT_EQ(withText.size(), plain.size());
  // The text changes the image, but only below the top 30 rows, so the title bar stays identical.
  EXPECT_NE(withText, plain);
  // The text is drawn in the message area, not the title bar.
  EXPECT_EQ(withText.copy(0, 0, plain.width(), 30), plain.copy(0, 0, plain.width(), 30));
  EXPECT_TRUE(problems.join("\n").contains("no_such_control")) << problems.join("\n").toStdString();
  CResourceManager::GetInstance().Clear();
  CPaintManagerUI::SetResourcePath(QString());
}

}  // namespace
}  // namespace zodez
