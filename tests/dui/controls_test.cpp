// Controls driven by input through a paint manager (no window): the
// notifications they send, in order, and the state they keep.

#include <gtest/gtest.h>

#include <QPainter>
#include <QTextCursor>

#include "dui/combo.h"
#include "dui/container.h"
#include "dui/edit.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/palette.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "dui/rich_edit.h"
#include "dui_test_support.h"

namespace zodez {
namespace {

using test::BuiltTree;
using test::Center;
using test::Click;

TEST(Button, ClickNeedsPressAndReleaseInsideWhileEnabled) {
  BuiltTree tree("<HorizontalLayout><Button name='b' width='100'/><Control name='elsewhere'/></HorizontalLayout>");
  CControlUI* b = tree.Find("b");
  // Click presses and releases at the control's centre; setup has already cleared the log, so this
  // click is the only entry.
  Click(b);
  EXPECT_EQ(tree.log.Lines(), QStringList({"click:b"}));

  tree.log.Clear();
  // The press lands on b, but the release happens over another control, so no click is sent.
  test::PressAt(tree.manager, Center(b));
  test::MoveTo(tree.manager, Center(tree.Find("elsewhere")));
  test::ReleaseAt(tree.manager, Center(tree.Find("elsewhere")));
  EXPECT_EQ(tree.log.Count("click"), 0) << "released outside";

  b->SetEnabled(false);
  Click(b);
  EXPECT_EQ(tree.log.Count("click"), 0) << "disabled";
  b->SetEnabled(true);
  b->SetVisible(false);
  tree.Relayout();
  // A hidden button refuses activation.
  EXPECT_FALSE(b->Activate());
}

TEST(Button, ClickBindsATabPageBeforeNotifying) {
  BuiltTree tree("<VerticalLayout><Button name='go' height='20' bindtablayoutname='tabs' bindtabindex='2'/>"
                 "<TabLayout name='tabs'><Control/><Control/><Control name='third'/></TabLayout></VerticalLayout>");
  Click(tree.Find("go"));
  EXPECT_EQ(tree.Get<CTabLayoutUI>("tabs")->GetCurSel(), 2);
  // The bound tab switches before the click is sent, so a click handler already sees page index 2,
  // the control named third.
  EXPECT_EQ(tree.log.Lines(), QStringList({"tabselect:tabs", "click:go"}));
}

TEST(Button, AHandlerMayDeleteTheClickedControl) {
  BuiltTree tree("<VerticalLayout name='v'><Option name='o' height='20'/><Button name='b' height='20'/></VerticalLayout>");
  struct Deleter : INotifyUI {
    CContainerUI* parent;
    void Notify(TNotifyUI& msg) override {
      // Removes the sender while its own input is still being handled.
      if (msg.sType == "selectchanged" || msg.sType == "click") parent->Remove(msg.pSender);
    }
  } deleter;
  deleter.parent = tree.Get<CContainerUI>("v");
  tree.manager.AddNotifier(&deleter);
  Click(tree.Find("o"));  // removed on "selectchanged"; no "click" from freed memory
  Click(tree.Find("b"));
  // The option sends only selectchanged, which shows no click follows once it is removed; the
  // button sends no selectchanged, so it is removed on its click.
  EXPECT_EQ(tree.log.Lines(), QStringList({"selectchanged:o", "click:b"}));
  EXPECT_EQ(tree.Get<CContainerUI>("v")->GetCount(), 0);
  tree.manager.RemoveNotifier(&deleter);
}

TEST(Option, GroupKeepsOneSelectedAndNotifiesOnlyChanges) {
  BuiltTree tree("<HorizontalLayout><Option name='a' group='g' selected='true'/><Option name='b' group='g'/>"
                 "<Option name='lone'/></HorizontalLayout>");
  auto* a = tree.Get<COptionUI>("a");
  auto* b = tree.Get<COptionUI>("b");
  auto* lone = tree.Get<COptionUI>("lone");
  Click(b);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  // Selecting b first deselects a, so a's change is sent before b's, and the click comes last.
  EXPECT_EQ(tree.log.Lines(), QStringList({"selectchanged:a", "selectchanged:b", "click:b"}));

  tree.log.Clear();
  Click(b);  // a grouped option stays selected
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(tree.log.Lines(), QStringList({"click:b"}));

  tree.log.Clear();
  // The second argument false suppresses notifications; selecting a still clears b.
  a->Selected(true, false);  // quietly
  EXPECT_FALSE(b->IsSelected());
  EXPECT_TRUE(tree.log.entries.empty());

  Click(lone);
  Click(lone);  // a lone option toggles like a check box
  EXPECT_FALSE(lone->IsSelected());
  // Two clicks give two changes, on and then off.
  EXPECT_EQ(tree.log.Count("selectchanged"), 2);

  // Leaving the group frees the others.
  b->SetGroup("");
  // Now out of the group, b no longer clears a when it is selected.
  b->Selected(true, false);
  EXPECT_TRUE(a->IsSelected());
}

TEST(Slider, DragSendsMovesThenOneValueChangeOnRelease) {
  // A 110-wide slider with a 10-wide thumb gives the thumb centre 100 px of travel for 0..100, so
  // x 55 maps to 50, as the first move entry checks.
  BuiltTree tree("<HorizontalLayout><Slider name='s' width='110' min='0' max='100' thumbsize='10,10'/></HorizontalLayout>",
                 {300, 20});
  auto* s = tree.Get<CSliderUI>("s");
  const int y = 10;
  test::PressAt(tree.manager, {5, y});
  test::MoveTo(tree.manager, {55, y});
  test::MoveTo(tree.manager, {55, y});  // no move, no notification
  test::MoveTo(tree.manager, {250, y});  // beyond the end: the maximum
  test::ReleaseAt(tree.manager, {250, y});
  EXPECT_EQ(tree.log.Types(), QStringList({"movevaluechanged", "movevaluechanged", "valuechanged"}));
  // A move notification carries the new value in wParam.
  EXPECT_EQ(tree.log.entries[0].wParam, 50u);
  EXPECT_EQ(s->GetValue(), 100);

  tree.log.Clear();
  s->SetChangeStep(5);
  // The wheel flag true lowers the value by the change step, 100 - 5 = 95, and sends one
  // valuechanged with no move notifications.
  tree.manager.OnWheel({55, y}, true);
  EXPECT_EQ(s->GetValue(), 95);
  EXPECT_EQ(tree.log.Types(), QStringList({"valuechanged"}));
}

TEST(Progress, ValueStaysInsideTheRange) {
  CProgressUI p;
  // A value past the maximum is clamped to 50; raising the minimum to 60 pushes both the maximum
  // and the value to 60, and -1 is then raised to 60.
  p.SetMaxValue(50);
  p.SetValue(80);
  EXPECT_EQ(p.GetValue(), 50);
  p.SetMinValue(60);
  EXPECT_EQ(p.GetMaxValue(), 60);
  EXPECT_EQ(p.GetValue(), 60);
  p.SetValue(-1);
  EXPECT_EQ(p.GetValue(), 60);
}

// The list is 60 high and holds four rows of 20, so only three fit and i3 starts below the visible
// part; i2 is a container row with a label inside.
const char* kListXml =
    "<VerticalLayout><List name='l' height='60'>"
    "<ListLabelElement name='i0' text='zero' height='20'/><ListLabelElement name='i1' text='one' height='20'/>"
    "<ListContainerElement name='i2' height='20'><Label name='i2_label' text='two'/></ListContainerElement>"
    "<ListLabelElement name='i3' text='three' height='20'/></List><Control/></VerticalLayout>";

TEST(List, ClickSelectsAndDoubleClickActivates) {
  BuiltTree tree(kListXml, {200, 200});
  auto* list = tree.Get<CListUI>("l");
  Click(tree.Find("i1"));
  EXPECT_EQ(list->GetCurSel(), 1);
  // The row sends itemclick, then the list sends itemselect with the new index in wParam and the
  // previous one, -1 meaning none, in lParam.
  EXPECT_EQ(tree.log.Lines(), QStringList({"itemclick:i1", "itemselect:l"}));
  EXPECT_EQ(tree.log.entries[1].wParam, 1u);
  EXPECT_EQ(tree.log.entries[1].lParam, -1);

  tree.log.Clear();
  Click(tree.Find("i2_label"));  // a label inside a row selects the row
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(tree.log.Lines(), QStringList({"itemclick:i2", "itemselect:l"}));

  tree.log.Clear();
  test::DoubleClick(tree.Find("i1"));
  EXPECT_EQ(tree.log.Count("itemactivate"), 1);

  tree.log.Clear();
  // A quiet selection sends nothing.
  list->SelectItem(0, false, false);
  EXPECT_TRUE(tree.log.entries.empty());
  // An index past the end is refused and the selection is kept.
  EXPECT_FALSE(list->SelectItem(9));
  EXPECT_EQ(list->GetCurSel(), 0);
}

TEST(List, HeaderRowStaysOnTopAndIsNoElement) {
  // Five rows 300 wide in a 200-wide list need horizontal scrolling.
  const QString elements = "<ListLabelElement name='e0' width='300' text='A'/><ListLabelElement width='300'/>"
                           "<ListLabelElement width='300'/><ListLabelElement width='300'/><ListLabelElement width='300'/>";
  BuiltTree tree("<VerticalLayout><List name='l' hscrollbar='true'><ListHeader height='20'>"
                 "<ListHeaderItem name='h1' width='150' text='Key'/><ListHeaderItem name='h2' text='Action'/>"
                 "</ListHeader>" + elements + "</List></VerticalLayout>",
                 {200, 100});
  auto* list = tree.Get<CListUI>("l");
  ASSERT_NE(list->GetHeader(), nullptr);
  EXPECT_EQ(list->GetCount(), 5);
  EXPECT_EQ(dynamic_cast<CListLabelElementUI*>(list->GetItemAt(0))->GetIndex(), 0);
  EXPECT_EQ(list->GetHeader()->GetPos(), (RECT{0, 0, 300, 20}));
  EXPECT_EQ(tree.Find("e0")->GetPos().top, 20);
  // The expected range counts 22 units per row: 110 of content against the 80 left under the
  // 20-high header gives 30.
  EXPECT_EQ(list->GetScrollRange(), 5 * 22 - 80) << "the header's room is not scrolled";

  list->SetScrollPos(1000);
  list->SetHScrollPos(40);
  // After scrolling to the bottom and 40 across, the header moves left by 40 but stays at the top
  // while the rows slide under it.
  EXPECT_EQ(list->GetHeader()->GetPos(), (RECT{-40, 0, 260, 20})) << "across with the elements, not down";
  EXPECT_LT(tree.Find("e0")->GetPos().top, 20);
  tree.log.Clear();
  // The point clicked is over both the header and a scrolled row; only the header reacts, and no
  // row is selected.
  Click(tree.Find("h1"));
  EXPECT_EQ(tree.log.Lines(), QStringList({"click:h1"})) << "the header takes the click over the element under it";
  EXPECT_EQ(list->GetCurSel(), -1);

  tree.log.Clear();
  // With the header hidden, row 0 moves to the top, and a press at y 5 selects it.
  list->SetAttribute("header", "hidden");
  list->SetScrollPos(0);
  tree.Relayout();
  EXPECT_EQ(tree.Find("e0")->GetPos().top, 0);
  test::PressAt(tree.manager, {50, 5});
  test::ReleaseAt(tree.manager, {50, 5});
  EXPECT_EQ(list->GetCurSel(), 0);
}

TEST(List, InsertAndRemoveKeepTheSelectedItemAndScrollItIntoView) {
  BuiltTree tree(kListXml, {200, 200});
  auto* list = tree.Get<CListUI>("l");
  ASSERT_TRUE(list->SelectItemActivate(3));  // i3: below the visible part
  const RECT& shown = tree.Find("i3")->GetPos();
  EXPECT_GT(list->GetScrollPos(), 0);
  EXPECT_GE(shown.top, list->GetPos().top);
  EXPECT_LE(shown.bottom, list->GetPos().bottom);

  // With i2 selected, inserting at 0 moves the selection to 3 and renumbers the later rows, so i3
  // goes from 3 to 4.
  list->SelectItem(2);
  auto* added = new CListLabelElementUI();
  added->SetName("new");
  ASSERT_TRUE(list->AddAt(added, 0));
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(added->GetIndex(), 0);
  EXPECT_EQ(static_cast<CListLabelElementUI*>(tree.Find("i3"))->GetIndex(), 4);

  // Removing a row above the selection moves it back to 2; removing the selected row itself leaves
  // no selection.
  ASSERT_TRUE(list->RemoveAt(0));
  EXPECT_EQ(list->GetCurSel(), 2);
  ASSERT_TRUE(list->RemoveAt(2));
  EXPECT_EQ(list->GetCurSel(), -1);
}

TEST(Combo, SelectionFromCodeAndKeysWithoutAWindow) {
  BuiltTree tree("<VerticalLayout><Combo name='c' height='24' selectedid='1'><ListLabelElement text='a'/>"
                 "<ListLabelElement text='b'/><ListLabelElement text='c'/></Combo></VerticalLayout>");
  auto* combo = tree.Get<CComboUI>("c");
  // selectedid='1' selects the second item, so the text shows b.
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetText(), "b");
  EXPECT_FALSE(combo->Activate()) << "no window to open a drop-down from";
  // The wheel flag true moves to the next item; at the last item it does nothing, so only one
  // itemselect is logged, with the previous index in lParam.
  tree.manager.OnWheel(Center(combo), true);
  EXPECT_EQ(combo->GetCurSel(), 2);
  tree.manager.OnWheel(Center(combo), true);  // already last
  EXPECT_EQ(tree.log.Lines(), QStringList({"itemselect:c"}));
  EXPECT_EQ(tree.log.entries[0].lParam, 1);
  // A quiet selection still updates the shown text.
  combo->SelectItem(0, false, false);
  EXPECT_EQ(combo->GetText(), "a");
  combo->RemoveAll();
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetText(), "");
}

TEST(Edit, TypedTextKeepsTheLimitsAndFocusChangesNotify) {
  BuiltTree tree("<VerticalLayout><Edit name='e' height='24' numberonly='true' maxchar='5' minvalue='100' maxvalue='16000'/>"
                 "<Button name='other' height='24'/></VerticalLayout>");
  auto* edit = tree.Get<CEditUI>("e");
  Click(edit);
  // Letters and the minus are refused, and of the six nines only the first five fit maxchar, so
  // five textchanged are sent.
  for (QChar ch : QString("9a9-9999")) tree.manager.OnChar(ch.unicode());
  EXPECT_EQ(edit->GetText(), "99999") << "digits only, at most five";
  Click(tree.Find("other"));
  // 99999 is above maxvalue and is clamped to 16000 only when the focus leaves; the killfocus
  // comes before the other button's click.
  EXPECT_EQ(edit->GetText(), "16000") << "the maximum applies when the focus leaves";
  QStringList expected{"setfocus:e"};
  for (int i = 0; i < 5; ++i) expected << "textchanged:e";
  expected << "killfocus:e" << "click:other";
  EXPECT_EQ(tree.log.Lines(), expected);

  struct Case {
    const char* typed;
    const char* kept;
  };
  // 50 is below minvalue and becomes 100, 1650 is in range and stays, and empty text is left empty
  // with no minimum applied.
  for (const Case& c : {Case{"50", "100"}, Case{"1650", "1650"}, Case{"", ""}}) {
    edit->SetText(c.typed);
    // The range check runs on losing focus, so each case takes the focus and then clears it.
    edit->SetFocus();
    edit->GetManager()->SetFocus(nullptr);
    EXPECT_EQ(edit->GetText(), c.kept) << c.typed;
  }
  // Text set from code is filtered of non-digits as well.
  edit->SetText("12ab34");
  EXPECT_EQ(edit->GetText(), "1234") << "text from code is held to the same rules";
}

TEST(RichEdit, TakesLinesUpToItsLimit) {
  BuiltTree tree("<VerticalLayout><RichEdit name='r' height='60' maxchar='6'/><Button name='other'/></VerticalLayout>");
  auto* rich = tree.Get<CRichEditUI>("r");
  Click(rich);
  tree.manager.OnChar('a');
  tree.manager.OnKeyDown(VK_RETURN);
  for (QChar ch : QString("bcdef")) tree.manager.OnChar(ch.unicode());
  // The newline counts toward maxchar: a, newline, b, c, d, e makes six, so f is refused.
  EXPECT_EQ(rich->GetText(), "a\nbcde");
  Click(tree.Find("other"));
  // One textchanged per accepted key, newline included.
  EXPECT_EQ(tree.log.Count("textchanged"), 6);
  EXPECT_EQ(tree.log.Types().front(), "setfocus");
  EXPECT_EQ(tree.log.Count("killfocus"), 1);
  rich->SetText("0123456789");
  EXPECT_EQ(rich->GetText(), "012345");
}

// Whether the character at POS of EDIT's document is bold.
bool BoldAt(CRichEditUI* edit, int pos) {
  QTextCursor cursor(&edit->GetDocument());
  cursor.setPosition(pos + 1);  // the format of the character before the cursor
  // Any weight from Bold upward counts as bold.
  return cursor.charFormat().fontWeight() >= QFont::Bold;
}

TEST(RichEdit, KeepsRichContentThroughHtmlAndTheLengthLimit) {
  BuiltTree tree("<VerticalLayout><RichEdit name='r' height='60'/><RichEdit name='copy' height='60' maxchar='6'/>"
                 "</VerticalLayout>");
  auto* rich = tree.Get<CRichEditUI>("r");
  rich->SetHtml("<p>one <b>bold</b></p><p>two</p>");
  // Each paragraph becomes a line, and position 4 is the first letter of the bold word.
  EXPECT_EQ(rich->GetText(), QString("one bold\ntwo"));
  EXPECT_FALSE(BoldAt(rich, 0));
  EXPECT_TRUE(BoldAt(rich, 4));

  // HTML out of one edit into another keeps the formatting; the limit cuts
  // the text, not the formatting of what stays.
  auto* copy = tree.Get<CRichEditUI>("copy");
  copy->SetHtml(rich->GetHtml());
  // Cut to six characters, which ends inside the bold word; the o at position 5 keeps its bold
  // format.
  EXPECT_EQ(copy->GetText(), "one bo");
  EXPECT_TRUE(BoldAt(copy, 5));

  copy->SetText("<b>x</b>");
  // SetText takes its argument as plain characters, so <b>x</b> is eight characters and is cut to
  // the first six.
  EXPECT_EQ(copy->GetText(), "<b>x</") << "plain text is not parsed as markup";
  EXPECT_FALSE(BoldAt(copy, 0));
  EXPECT_EQ(tree.log.Count("textchanged"), 0) << "changes by code are quiet";
}

TEST(RichEdit, ReadOnlyRefusesTypingButStillTakesTextFromCode) {
  // The html attribute is entity-escaped because it is markup inside an attribute; its italic text
  // reads back as plain kept.
  BuiltTree tree("<VerticalLayout><RichEdit name='r' height='60' readonly='true' html='&lt;i&gt;kept&lt;/i&gt;'/>"
                 "</VerticalLayout>");
  auto* rich = tree.Get<CRichEditUI>("r");
  ASSERT_TRUE(rich->IsReadOnly());
  EXPECT_EQ(rich->GetText(), "kept");
  Click(rich);
  tree.manager.OnChar('a');
  tree.manager.OnKeyDown(VK_RETURN);
  EXPECT_EQ(rich->GetText(), "kept");
  EXPECT_EQ(tree.log.Count("textchanged"), 0);
  // Read-only blocks typing only; text set from code still replaces the content.
  rich->SetText("replaced");
  EXPECT_EQ(rich->GetText(), "replaced");
}

TEST(RichEdit, ScrollsATallDocumentAndPaintsTheScrolledPart) {
  BuiltTree tree("<VerticalLayout><RichEdit name='r' height='50' textcolor='#FF000000' bkcolor='#FFFFFFFF'/>"
                 "<Control/></VerticalLayout>",
                 {200, 100});
  auto* rich = tree.Get<CRichEditUI>("r");
  QStringList lines;
  // Fifteen lines of W's that leave dark pixels, then fifteen lines of dots that leave almost
  // none.
  for (int i = 0; i < 30; ++i) lines << (i < 15 ? "WWWWWWWWWWWWWWWWWWWW" : ".");
  rich->SetText(lines.join('\n'));
  const int range = rich->GetScrollRange();
  ASSERT_GT(range, 100) << "thirty lines in a 50-unit box";

  // Paints the whole manager into an image and counts dark pixels in the top 50 rows, the area the
  // edit covers.
  auto inkIn = [&tree] {
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    tree.manager.Paint(painter, {0, 0, 200, 100});
    painter.end();
    int dark = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 200; ++x) dark += qGray(image.pixel(x, y)) < 128;
    return dark;
  };
  const int inkAtTop = inkIn();
  EXPECT_GT(inkAtTop, 200) << "the W lines show at the top";

  tree.manager.OnWheel(Center(rich), true);
  EXPECT_GT(rich->GetScrollPos(), 0);
  // A position past the end is clamped to the range; at the end only the dotted lines are in view,
  // so the ink drops.
  rich->SetScrollPos(range + 500);
  EXPECT_EQ(rich->GetScrollPos(), range) << "clamped to the end";
  EXPECT_LT(inkIn(), inkAtTop / 4) << "only the dotted lines show at the end";
  // A hundred wheel-ups are more than enough to return to the top, where the position stays at 0.
  for (int i = 0; i < 100; ++i) tree.manager.OnWheel(Center(rich), false);
  EXPECT_EQ(rich->GetScrollPos(), 0);
}

TEST(ColorPalette, PickingSendsTheColourAndCodeSetsItQuietly) {
  BuiltTree tree("<VerticalLayout><ColorPalette name='p' height='116' barheight='12'/></VerticalLayout>", {101, 200});
  auto* palette = tree.Get<CColorPaletteUI>("p");
  // Field 101 x 100: top-left is red at full saturation; the bar is below.
  test::PressAt(tree.manager, {0, 0});
  test::MoveTo(tree.manager, {50, 0});  // half way round the hues: cyan
  test::ReleaseAt(tree.manager, {50, 0});
  // The press at the corner sends red, the move sends cyan, and the release adds nothing.
  ASSERT_EQ(tree.log.Types(), QStringList({"colorchanged", "colorchanged"}));
  EXPECT_EQ(tree.log.entries[0].wParam, 0xFFFF0000u);
  EXPECT_EQ(tree.log.entries[1].wParam, 0xFF00FFFFu);
  test::PressAt(tree.manager, {0, 110});  // the bar's dark end
  test::ReleaseAt(tree.manager, {0, 110});
  EXPECT_EQ(palette->GetSelectColor(), 0xFF000000u);

  tree.log.Clear();
  // The colour is given with zero alpha and reads back opaque, with each channel within 1 of what
  // was set and no notification sent.
  palette->SetSelectColor(0x0012C4A0);
  const DWORD back = palette->GetSelectColor();
  EXPECT_EQ(back >> 24, 0xFFu);
  for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>((back >> shift) & 0xFF), (0x12C4A0 >> shift) & 0xFF, 1);
  EXPECT_TRUE(tree.log.entries.empty());
}

TEST(Busy, AnimatesOnlyWhileRunningAndShown) {
  BuiltTree tree("<VerticalLayout><Container name='box'><Busy name='b' width='20' height='20'/></Container></VerticalLayout>");
  auto* busy = tree.Get<CBusyUI>("b");
  // TimerCount counts the manager's timers, so the busy control owns the only one while it runs.
  EXPECT_EQ(tree.manager.TimerCount(), 0);
  busy->Start();
  EXPECT_EQ(tree.manager.TimerCount(), 1);
  const int angle = busy->GetAngle();
  ASSERT_TRUE(test::WaitFor([&] { return busy->GetAngle() != angle; }));
  // Hiding the control itself removes its timer at once.
  busy->SetVisible(false);
  EXPECT_EQ(tree.manager.TimerCount(), 0);
  busy->SetVisible(true);
  tree.Find("box")->SetVisible(false);  // hidden by its parent: stops at the next tick
  ASSERT_TRUE(test::WaitFor([&] { return tree.manager.TimerCount() == 0; }));
  tree.Find("box")->SetVisible(true);
  busy->Stop();
  EXPECT_EQ(tree.manager.TimerCount(), 0);
  // Its ticks are never sent to notifiers as timer notifications.
  EXPECT_EQ(tree.log.Count("timer"), 0) << "its ticks are its own business";
}

TEST(ResourceText, IsLookedUpEachTimeItIsRead) {
  const QString dir = test::WriteFiles({
      {"lang/en.xml", "<Language><Text id='hello' value='Hello'/></Language>"},
      {"lang/de.xml", "<Language><Text id='hello' value='Hallo'/></Language>"},
  });
  CPaintManagerUI::SetResourcePath(dir);
  auto& resources = CResourceManager::GetInstance();
  ASSERT_TRUE(resources.SetLanguage("en"));
  // With resourcetext on, text and tooltip hold the id hello and are looked up each time they are
  // read.
  BuiltTree tree("<Label name='l' text='hello' tooltip='hello' resourcetext='true'/>");
  EXPECT_EQ(tree.Find("l")->GetText(), "Hello");
  ASSERT_TRUE(resources.SetLanguage("de"));
  // Switching the language changes what is read without rebuilding the tree, while the raw text
  // keeps the id.
  EXPECT_EQ(tree.Find("l")->GetText(), "Hallo");
  EXPECT_EQ(tree.Find("l")->GetToolTip(), "Hallo");
  EXPECT_EQ(tree.Find("l")->GetRawText(), "hello");
  resources.Clear();
  CPaintManagerUI::SetResourcePath(QString());
}

}  // namespace
}  // namespace zodez
