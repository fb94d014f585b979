// The resource index and language texts, including what bad files leave.

#include <gtest/gtest.h>

#include "dui/resource_manager.h"
#include "dui_test_support.h"

namespace zodez {
namespace {

// Each test gets a temporary resource folder with an index, a good English text file, a truncated
// one, one with the wrong root element and a truncated index. That folder becomes the resource
// path.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    m_dir = test::WriteFiles({
        {"res.xml", "<Res><Image name='IMG_A' file='images/a.png'/><Xml name='XML_MAIN' file='main.xml'/>"
                    "<Image name='' file='x.png'/></Res>"},
        {"lang/en.xml", "<Language><Text id='a' value='Apple'/><Text id='b' value='Bee'/></Language>"},
        {"lang/broken.xml", "<Language><Text id='a' value='Half'"},
        {"lang/wrong_root.xml", "<Texts><Text id='a' value='x'/></Texts>"},
        {"bad_res.xml", "<Res><Image name='IMG_A' file='a"},
    });
    CPaintManagerUI::SetResourcePath(m_dir);
  }
  void TearDown() override {
    // CResourceManager is a process-wide instance, so it is emptied here and the path is reset;
    // otherwise later tests would inherit these entries.
    resources().Clear();
    CPaintManagerUI::SetResourcePath(QString());
  }
  static CResourceManager& resources() { return CResourceManager::GetInstance(); }
  QString m_dir;
};

TEST_F(ResourceTest, IndexMapsNamesAndKeepsItsLastGoodStateOnBadFiles) {
  // With no argument, loading succeeds on the folder's res.xml and maps both named entries.
  ASSERT_TRUE(resources().LoadResource());
  EXPECT_EQ(resources().GetImagePath("IMG_A"), "images/a.png");
  EXPECT_EQ(resources().GetXmlPath("XML_MAIN"), "main.xml");
  EXPECT_EQ(resources().GetImagePath("plain.png"), "plain.png") << "unindexed names are files";
  test::LogLines log;
  // A truncated index and an absent file each fail and write exactly one log line, two in all. The
  // mappings from the first load stay in place.
  EXPECT_FALSE(resources().LoadResource("bad_res.xml"));
  EXPECT_FALSE(resources().LoadResource("absent.xml"));
  EXPECT_EQ(log.lines.size(), 2);
  EXPECT_EQ(resources().GetImagePath("IMG_A"), "images/a.png");
}

struct FallbackTexts : IQueryControlText {
  // Answers only for key "c", so the test can tell the fallback's text apart from the key itself.
  CDuiString QueryControlText(const CDuiString& key) override { return key == "c" ? CDuiString("Sea") : CDuiString(); }
};

TEST_F(ResourceTest, LanguageTextsThenTheQueryInterfaceThenTheKey) {
  ASSERT_TRUE(resources().SetLanguage("en"));
  EXPECT_EQ(resources().GetLanguage(), "en");
  FallbackTexts fallback;
  resources().SetTextQueryInterface(&fallback);
  // Lookup order: the loaded language first ("a" gives Apple), then the query interface ("c" gives
  // Sea), then the key itself ("zzz").
  EXPECT_EQ(resources().GetText("a"), "Apple");
  EXPECT_EQ(resources().GetText("c"), "Sea");
  EXPECT_EQ(resources().GetText("zzz"), "zzz");
  // The fallback lives on this stack frame, so the singleton must not keep pointing at it after
  // the test.
  resources().SetTextQueryInterface(nullptr);

  test::LogLines log;
  // Truncated XML, the wrong root element and a missing file each fail with one log line, and "en"
  // stays loaded.
  for (const char* bad : {"broken", "wrong_root", "absent"}) {
    EXPECT_FALSE(resources().SetLanguage(bad)) << bad;
  }
  EXPECT_EQ(log.lines.size(), 3);
  EXPECT_EQ(resources().GetLanguage(), "en") << "a failed switch keeps the language";
  EXPECT_EQ(resources().GetText("b"), "Bee");
}

TEST_F(ResourceTest, ReloadTextAsksEveryWindowToRepaint) {
  test::BuiltTree tree("<Label name='l' text='a' resourcetext='true'/>");
  // Laying out at 100x20 first clears the layout flag, so the check below can only pass if
  // ReloadText sets it again.
  tree.manager.Layout({100, 20});
  EXPECT_FALSE(tree.manager.IsLayoutNeeded());
  resources().ReloadText();
  EXPECT_TRUE(tree.manager.IsLayoutNeeded());
}

}  // namespace
}  // namespace zodez
