// Building trees from layouts: classes, defaults, styles, includes, the
// window's settings, and what bad layouts leave behind.

#include <gtest/gtest.h>

#include "dui/container.h"
#include "dui/label.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "dui_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;
using test::LogLines;

TEST(DialogBuilder, BuildsTreeWithWindowSettingsDefaultsAndStyles) {
  // Size, caption, sizebox and mininfo on Window go to the manager, not to a control, and the
  // first control inside becomes the root. The style value writes its inner quotes as &quot;
  // because it sits inside a double-quoted attribute.
  BuiltTree tree(R"(<Window size="640,480" caption="0,0,0,30" sizebox="4,4,4,4" mininfo="300,200">
      <Font id="3" name="DejaVu Sans" size="17" bold="true"/>
      <Default name="Button" value="textcolor='#FF112233' text='from default'"/>
      <Style name="warn" value="textcolor=&quot;#FFFF0000&quot; bkcolor=&quot;#FF000000&quot;"/>
      <VerticalLayout name="root">
        <Button name="plain"/>
        <Button name="own" text="own text"/>
        <Label name="styled" style="warn" textcolor="#FF00FF00"/>
      </VerticalLayout></Window>)");
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.root->GetName(), "root");
  // Each setting is read as comma-separated numbers: 640 is the first of size, 30 the fourth
  // (bottom) of caption and 200 the second (cy) of mininfo.
  EXPECT_EQ(tree.manager.GetInitSize().cx, 640);
  EXPECT_EQ(tree.manager.GetCaptionRect().bottom, 30);
  EXPECT_EQ(tree.manager.GetMinInfo().cy, 200);
  // Fonts are looked up by the id given in the layout, not by their position.
  EXPECT_EQ(tree.manager.GetFont(3).pixelSize(), 17);
  EXPECT_TRUE(tree.manager.GetFont(3).bold());
  // Defaults come first, so the element's own attributes win; a style is
  // applied where it stands, so later attributes win over it.
  EXPECT_EQ(tree.Find("plain")->GetText(), "from default");
  EXPECT_EQ(tree.Find("plain")->GetTextColor(), 0xFF112233u);
  EXPECT_EQ(tree.Find("own")->GetText(), "own text");
  // The style sets red and the element's own textcolor after it sets green; bkcolor comes only
  // from the style, so it stays.
  EXPECT_EQ(tree.Find("styled")->GetTextColor(), 0xFF00FF00u);
  EXPECT_EQ(tree.Find("styled")->GetBkColor(), 0xFF000000u);
}

// Records every class name it is asked for and makes a control only for Gauge; for any other name
// it returns null.
class OneClassCallback : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const CDuiString& className) override {
    asked.append(className);
    return className == "Gauge" ? new CProgressUI() : nullptr;
  }
  QStringList asked;
};

TEST(DialogBuilder, AsksCallbackOnlyForUnknownClassesAndLeavesOutTheRest) {
  OneClassCallback callback;
  LogLines log;
  // Gauge and Nonsense are not built-in classes, so the builder asks the callback; when Nonsense
  // comes back empty, its whole subtree, Label included, is left out and building goes on with the
  // next sibling.
  BuiltTree tree(R"(<HorizontalLayout>
      <Gauge name="g" value="30"/>
      <Nonsense name="n"><Label name="inside"/></Nonsense>
      <Label name="after"/>
    </HorizontalLayout>)", {400, 300}, &callback);
  ASSERT_NE(tree.root, nullptr);
  // Only the two unknown names are asked for, in document order; the built-in classes never reach
  // the callback.
  EXPECT_EQ(callback.asked, QStringList({"Gauge", "Nonsense"}));
  ASSERT_NE(tree.Get<CProgressUI>("g"), nullptr);
  EXPECT_EQ(tree.Get<CProgressUI>("g")->GetValue(), 30);
  EXPECT_EQ(tree.Find("n"), nullptr);
  EXPECT_EQ(tree.Find("inside"), nullptr);
  EXPECT_NE(tree.Find("after"), nullptr);
  EXPECT_TRUE(log.Contains("unknown control class \"Nonsense\""));
}

// Its class name differs from the factory key, which shows that the tag Registered is found under
// the key CRegisteredUI.
class CRegisteredUI : public CLabelUI {
 public:
  CDuiString GetClass() const override { return "Registered"; }
};

TEST(DialogBuilder, FactoryFindsClassesRegisteredUnderTheirCppName) {
  // The factory is a process-wide singleton, so this registration stays for the rest of the run.
  CControlFactory::GetInstance().RegistControl("CRegisteredUI", [] { return static_cast<CControlUI*>(new CRegisteredUI()); });
  BuiltTree tree(R"(<VerticalLayout><Registered name="r"/></VerticalLayout>)");
  ASSERT_NE(tree.Find("r"), nullptr);
  EXPECT_EQ(tree.Find("r")->GetClass(), "Registered");
}

TEST(DialogBuilder, BadLayoutsGiveLogLinesNotCrashes) {
  struct Case {
    const char* xml;
    bool builds;
    const char* logged;
  };
  // builds says whether a root should come back; logged is a fragment the log must contain, and an
  // empty fragment means only the build result is checked.
  const Case cases[] = {
      {"<VerticalLayout><Label></VerticalLayout>", false, "malformed"},
      {"", false, "cannot be opened"},  // an empty name is a missing file
      {"<Window size='x'><Label name='a'/></Window>", true, "bad window attribute size"},
      {"<Label name='a'><Label name='child'/></Label>", true, "not a container"},
      {"<Label name='a' bkcolor='#GG0000'/>", true, "malformed attribute bkcolor"},
      {"<Label name='a' style='nope'/>", true, "unknown style"},
      {"<Window><Font id='1' name='x' size='-5'/><Label name='a'/></Window>", true, ""},
      {"<Window><Label name='a'/><VerticalLayout><Label/></VerticalLayout></Window>", true, "one top-level control"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so one case's lines cannot satisfy the next.
    LogLines log;
    BuiltTree tree(c.xml);
    EXPECT_EQ(tree.root != nullptr, c.builds) << c.xml;
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.xml << " -> " << log.lines.join(" | ").toStdString();
    }
  }
}

TEST(DialogBuilder, DeepNestingIsCutAtTheLimit) {
  QString xml;
  // Ten levels past the limit are generated, named v0, v1 and so on, outermost first.
  const int depth = CDialogBuilder::kMaxDepth + 10;
  for (int i = 0; i < depth; ++i) xml += QString("<VerticalLayout name='v%1'>").arg(i);
  for (int i = 0; i < depth; ++i) xml += "</VerticalLayout>";
  LogLines log;
  BuiltTree tree(xml);
  ASSERT_NE(tree.root, nullptr);
  // v0 through v<kMaxDepth> survive, which makes kMaxDepth + 1 levels, and the first level past
  // that is dropped along with everything inside it.
  EXPECT_NE(tree.Find(QString("v%1").arg(CDialogBuilder::kMaxDepth)), nullptr);
  EXPECT_EQ(tree.Find(QString("v%1").arg(CDialogBuilder::kMaxDepth + 1)), nullptr);
  EXPECT_TRUE(log.Contains("nested too deeply"));
}

TEST(DialogBuilder, IncludesAddTheirTreeAndStopWhenTheyLoop) {
  // loop.xml includes itself through a backslash path, so the nesting message is reached only if
  // that path resolves to the same file; fan.xml includes itself a hundred times at every level.
  const QString dir = test::WriteFiles({
      {"part.xml", "<HorizontalLayout name='part'><Label name='part_label'/></HorizontalLayout>"},
      {"XML/loop.xml", "<VerticalLayout name='loop'><Include source='XML\\loop.xml'/></VerticalLayout>"},
      {"XML/fan.xml", "<Window><Include source='XML/fan.xml' count='100'/></Window>"},
  });
  // The resource path is process-wide, so it is reset at the end of the test.
  CPaintManagerUI::SetResourcePath(dir);
  // count='2' puts part.xml's tree in twice, in place of the Include, which gives the root three
  // children: part, part, after.
  BuiltTree tree("<VerticalLayout><Include source='part.xml' count='2'/><Label name='after'/></VerticalLayout>");
  ASSERT_NE(tree.root, nullptr);
  auto* root = static_cast<CContainerUI*>(tree.root);
  ASSERT_EQ(root->GetCount(), 3);
  EXPECT_EQ(root->GetItemAt(0)->GetName(), "part");
  EXPECT_EQ(root->GetItemAt(1)->GetName(), "part");
  EXPECT_EQ(root->GetItemAt(2)->GetName(), "after");

  LogLines log;
  BuiltTree looped("<VerticalLayout><Include source='XML/loop.xml'/></VerticalLayout>");
  ASSERT_NE(looped.root, nullptr);
  EXPECT_TRUE(log.Contains("includes nest too deeply"));

  // A file including itself a hundred times would need 100^8 builds.
  LogLines fanLog;
  // fanLog replaced log as the sink, so this message reaches fanLog only.
  BuiltTree fanned("<VerticalLayout><Include source='XML/fan.xml'/></VerticalLayout>");
  ASSERT_NE(fanned.root, nullptr);
  // The total count of includes stops the fan-out long before the depth limit would.
  EXPECT_TRUE(fanLog.Contains("more than 1000 includes"));
  CPaintManagerUI::SetResourcePath(QString());
}

TEST(DialogBuilder, LayoutNamesGoThroughTheResourceIndex) {
  const QString dir = test::WriteFiles({
      {"res.xml", "<Res><Xml name='XML_MAIN' file='main_window.xml'/></Res>"},
      {"main_window.xml", "<Window size='800,572'><VerticalLayout name='main_root'/></Window>"},
  });
  CPaintManagerUI::SetResourcePath(dir);
  ASSERT_TRUE(CResourceManager::GetInstance().LoadResource());
  // The builder is given a name instead of markup, and the index loaded from res.xml maps XML_MAIN
  // to main_window.xml.
  BuiltTree tree("XML_MAIN");
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.root->GetName(), "main_root");
  // The index and the path are emptied so later tests start without them.
  CResourceManager::GetInstance().Clear();
  CPaintManagerUI::SetResourcePath(QString());
}

}  // namespace
}  // namespace zodez
