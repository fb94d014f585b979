// The key assignment panel on a mouse page over the emulated mouse, built
// from the real skin and driven by control name: what each code shows,
// what typed and captured input builds, and how the page stages key edits
// until "save to mouse" writes them.

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../profile/temp_folder.h"
#include "device/device_tables.h"
#include "dui/combo.h"
#include "dui/edit.h"
#include "dui/label.h"
#include "dui/ui_driver.h"
#include "dui/window.h"
#include "dui_test_support.h"
#include "emulator/emulated_devices.h"
#include "pages/zodez_device.h"
#include "panel_host.h"
#include "panels/key_set_control_ui.h"
#include "panels/panel_factory.h"
#include "widgets/device_key_button.h"
#include "widgets/register_widgets.h"

namespace zodez::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Builds a KeyAssignment from its code byte and two parameter bytes, in that order.
constexpr KeyAssignment K(uint8_t c, uint8_t p1, uint8_t p2) { return {c, p1, p2}; }

// xkb keycodes (evdev + 8) as X11 and Wayland report them.
constexpr quint32 kLeftCtrl = 37, kKeyA = 38, kRightCtrl = 105, kKeypadEnter = 104, kNoSuchKey = 255;

// The mouse page with six key hot-spots, two function tabs and the real
// keys tab.
constexpr const char* kLayout = R"(<Window size="1180,560">
  <Font id="0" name="Noto Sans" size="15" default="true"/>
  <Font id="2" name="Noto Sans" size="18"/>
  <Font id="4" name="Noto Sans" size="16"/>
  <Font id="7" name="Noto Sans" size="14"/>
  <Font id="8" name="Noto Sans" size="12"/>
  <HalvorenZodezDevice inset="16,16,16,16" childpadding="16" bkcolor="#FF15181D">
    <SelectPanel name="device_key_panel" width="500">
      <DeviceKeyButton name="key_0" float="true" pos="10,10,90,90"/>
      <DeviceKeyButton name="key_1" float="true" pos="100,10,180,90"/>
      <DeviceKeyButton name="key_2" float="true" pos="10,100,90,180"/>
      <DeviceKeyButton name="key_3" float="true" pos="100,100,180,180"/>
      <DeviceKeyButton name="key_4" float="true" pos="10,190,90,270"/>
      <DeviceKeyButton name="key_5" float="true" pos="100,190,180,270"/>
    </SelectPanel>
    <VerticalLayout childpadding="10">
      <HorizontalLayout height="30" childpadding="6">
        <Option name="deng_Op_tab" group="fn" width="100" text="Lighting" selected="true"/>
        <Option name="key_Op_tab" group="fn" width="100" text="Keys"/>
      </HorizontalLayout>
      <Include source="XML/DeviceXml/mouse_keys_tab.xml"/>
    </VerticalLayout>
  </HalvorenZodezDevice>
</Window>)";

// Makes the page's protected Editor reachable so tests can stage, read and reload keys.
class TestMousePage : public CHalvorenZodezDevice {
 public:
  using CHalvorenZodezDevice::Editor;
};

class KeyHost : public WindowImplBase {
 public:
  // The page class is created as TestMousePage and remembered; every other class name goes to the
  // panel factory.
  CControlUI* CreateControl(const CDuiString& className) override {
    if (className == "HalvorenZodezDevice") return page = new TestMousePage;
    return CreatePanelTree(className, this, &m_pm);
  }
  // As the main window: the page's controls go to the page.
  void Notify(TNotifyUI& msg) override {
    // Every message except windowinit goes to the page, as the main window would pass it.
    if (page && msg.sType != "windowinit") page->OnPageNotify(msg);
  }
  TestMousePage* page = nullptr;

 protected:
  // The layout is given as XML text, so the test needs no skin file on disk.
  CDuiString GetSkinFile() override { return kLayout; }
};

class FakeDialogs : public IKeyDialogs {
 public:
  void Tell(const CDuiString& key) override { told.append(key); }
  // Records each question and gives the preset answer, which tests change between steps.
  bool Ask(const CDuiString& key) override {
    asked.append(key);
    return answer;
  }
  QStringList told, asked;
  bool answer = false;
};

class KeyPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { Start("en"); }
  // Kept apart from SetUp so the look test can start the same setup in another language.
  void Start(const QString& language) {
    UseSkin(language);
    RegisterCustomWidgets();
    std::string error;
    bus_ = CreateEmulatedBus("mouse", error);
    ASSERT_TRUE(bus_) << error;
    // Device lookups go to the emulated bus until TearDown clears it.
    SetHidNodeSource(bus_);
    mouse_ = bus_->FindDevice(EmulatedKind::Mouse);
    ASSERT_TRUE(mouse_);
    ASSERT_TRUE(channel_.Open(EmulatedMouseCommandPath(), false));
    // The command channel must reach the emulated mouse and its configuration must read back as 1
    // before the page is built.
    ASSERT_EQ(protocol_.ReadZodezConfiguration(), 1);
    fs::create_directories(kind_);

    host_ = std::make_unique<KeyHost>();
    ASSERT_NE(host_->Create(nullptr, "keys", UI_WNDSTYLE_FRAME, 0), nullptr);
    host_->ShowWindow(true);
    page_ = host_->page;
    ASSERT_NE(page_, nullptr);
    // The profile starts with a null device section, which the editor opens from the default data
    // file.
    std::ofstream(profile_) << R"({"Device":[null]})";  // the default section
    // The writer is set before Open, so saves go to the emulated mouse through the protocol.
    page_->Editor().SetWriter(&writer_);
    ASSERT_TRUE(page_->Editor().Open({profile_, fs::path(ZODEZ_SOURCE_DIR) / "data" / "zodez.Json", kind_}));
    page_->Editor().SettleButtonSlots(protocol_, ButtonSlotMemory(root_.path() / "key-slots.json"), "320f:221f");
    page_->SetLayoutPath("mouse");
    // Key and light counts are set before InitPage, which builds the page from them.
    page_->SetKeyCount(6);
    page_->SetLightCount(0);
    page_->InitPage();
    page_->SetKeyDialogs(&dialogs_);
    panel_ = dynamic_cast<CKeySetControlUI*>(host_->GetPaintManager().FindControl("KeySetControlItem"));
    ASSERT_NE(panel_, nullptr);
    ui_ = std::make_unique<CUiDriver>(host_->GetPaintManager());
    // The key tab is opened last, so each test starts with the key panel shown.
    ASSERT_TRUE(ui_->Click("key_Op_tab"));
  }
  void TearDown() override {
    // The host goes first, while the channel and bus it may use still exist; pending events are
    // delivered before the channel closes.
    host_.reset();
    QCoreApplication::processEvents();
    channel_.Close();
    SetHidNodeSource(nullptr);
  }
  // The emulated mouse keeps the forward button (button 3) in key slot 4.
  Bytes ForwardButtonSlot() const { return mouse_->ReadArea(DeviceArea::KeyTable, 4 * 3, 3); }
  // A missing control reads as "<missing>", so comparisons fail with a clear value instead of
  // crashing.
  QString Text(const char* name) { return ui_->Find(name) ? ui_->Find(name)->GetText() : QString("<missing>"); }
  bool Usable(const char* name) { return CUiDriver::IsUsable(ui_->Find(name)); }
  bool Selected(const char* name) {
    auto* option = dynamic_cast<COptionUI*>(ui_->Find(name));
    return option && option->IsSelected();
  }
  // Selects item INDEX of combo NAME as the user would.
  bool Pick(const char* name, int index) { return ui_->Select(ui_->Find(name), index); }
  // What the panel would build from its controls now, without staging it.
  KeyAssignment Built() { return panel_->BuildEntry().current; }
  // The editor's current value for a button; at() throws if the index is past the key list.
  KeyAssignment Staged(int button) { return page_->Editor().Keys().at(static_cast<std::size_t>(button)).current; }
  // Focuses the keyboard field; its overlay then takes the keys.
  QLineEdit* FocusKeyField() {
    if (!ui_->Click("keyset_keyboard_text_edit")) return nullptr;
    // The native line edit under the edit control receives raw key events; null if the click found
    // no usable field.
    return dynamic_cast<CEditUI*>(ui_->Find("keyset_keyboard_text_edit"))->GetNativeEdit();
  }
  static void Press(QLineEdit* field, quint32 keycode, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // The xkb keycode goes in the native scan-code slot; press and release are both sent, as a
    // real key stroke.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, keycode, 0, 0);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, keycode, 0, 0);
    QCoreApplication::sendEvent(field, &press);
    QCoreApplication::sendEvent(field, &release);
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> mouse_;
  DeviceCommandChannel channel_;
  FixedScreenInfo screen_;
  // Members are built in declaration order, so channel_ and screen_ exist before protocol_ uses
  // them and protocol_ before writer_.
  ZodezDeviceProtocol protocol_{channel_, screen_};
  DirectMouseWriter writer_{protocol_};
  TempFolder root_;
  // Derived from root_, which is declared above and so is already built.
  fs::path kind_ = root_.path() / "zodez";
  fs::path profile_ = kind_ / "p.Json";
  std::unique_ptr<KeyHost> host_;
  TestMousePage* page_ = nullptr;
  CKeySetControlUI* panel_ = nullptr;
  FakeDialogs dialogs_;
  std::unique_ptr<CUiDriver> ui_;
};

TEST_F(KeyPanelTest, EachCodeShowsItsTabAndOnlyItsControls) {
  struct Shown {
    KeyAssignment code;
    int tab;
    const char* control;  // a control only that tab holds
  };
  // Each code should open its tab with only that tab's control usable; the default tab and the
  // last class have no control of their own.
  const Shown cases[] = {
      {K(0x10, 0x01, 0x00), 0, nullptr},  // button 1's default
      {K(0x00, 0x00, 0x00), 0, nullptr},
      {K(0x10, 0x02, 0x00), 1, "keyset_mousekey_combo"},
      {K(0x11, 0x32, 0x85), 2, "keyset_mouseswing_num_edit"},
      {K(0x12, 0x01, 0xFD), 3, "keyset_mousewheel_num_edit"},
      {K(0x13, 0x03, 0x00), 4, "keyset_mousedpi_combo"},
      {K(0x14, 0x64, 0x03), 5, "keyset_mousefire_interval_edit"},
      {K(0x20, 0x01, 0x04), 6, "keyset_keyboard_text_edit"},
      {K(0x30, 0xE2, 0x00), 7, "keyset_media_combo"},
      {K(0x40, 0x02, 0x00), 8, "keyset_system_combo"},
      {K(0x70, 0x00, 0x01), 9, "keyset_macro_over_combo"},
      {K(0x72, 0x02, 0x00), 10, "keyset_gunkey_combo"},
      {K(0xA0, 0x02, 0x00), 12, nullptr},
  };
  const char* groups[] = {"keyset_mousekey_combo",     "keyset_mouseswing_num_edit", "keyset_mousewheel_num_edit",
                          "keyset_mousedpi_combo",     "keyset_mousefire_interval_edit", "keyset_keyboard_text_edit",
                          "keyset_media_combo",        "keyset_system_combo",        "keyset_macro_over_combo",
                          "keyset_gunkey_combo",       "keyset_combokey_combo"};
  ASSERT_TRUE(ui_->Click("key_1"));
  // One macro name gives the macro combo an entry to show.
  panel_->SetMacroNames({"only"});
  for (const Shown& c : cases) {
    panel_->ShowEntry({1, c.code, 1, K(0x10, 0x01, 0x00)});
    EXPECT_EQ(static_cast<int>(panel_->CurrentTab()), c.tab) << c.code.ToInteger();
    auto* tabs = dynamic_cast<CTabLayoutUI*>(ui_->Find("function_switch_tablayout"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), c.tab);
    // Every group control is usable only when it is this case's own control.
    for (const char* group : groups)
      EXPECT_EQ(Usable(group), c.control && QLatin1String(group) == QLatin1String(c.control))
          << group << " for " << c.code.ToInteger();
    // What is shown builds the same code again (the default tab: the default).
    EXPECT_EQ(Built(), c.tab == 0 ? K(0x10, 0x01, 0x00) : c.code) << c.code.ToInteger();
  }
  // A class the panel has no tab for shows no tab.
  panel_->ShowEntry({1, K(0x16, 0x90, 0x01), 1, K(0x10, 0x01, 0x00)});
  // The whole tab layout becomes unusable for that class.
  EXPECT_FALSE(Usable("function_switch_tablayout"));
}

TEST_F(KeyPanelTest, FieldsShowWhatTheyCanHoldAndBuildIt) {
  ASSERT_TRUE(ui_->Click("key_1"));
  // The shown swing code fills the count, delay and speed edits and the direction combo.
  panel_->ShowEntry({1, K(0x11, 0x32, 0x85), 1, K(0x10, 0x02, 0x00)});
  EXPECT_EQ(Text("keyset_mouseswing_num_edit"), "5");
  EXPECT_EQ(Text("keyset_mouseswing_delay_edit"), "3");
  EXPECT_EQ(Text("keyset_mouseswing_speed_edit"), "2");
  EXPECT_EQ(dynamic_cast<CComboUI*>(ui_->Find("keyset_mouseswing_combo"))->GetCurSel(), 1);
  struct Typed {
    const char* edit;
    const char* text;
    const char* shown;
  };
  // Typed values beyond a field's range are shown clamped to its largest value: 300 shows 127, 40
  // and 16 show 15.
  const Typed typed[] = {{"keyset_mouseswing_num_edit", "300", "127"},
                         {"keyset_mouseswing_delay_edit", "40", "15"},
                         {"keyset_mouseswing_speed_edit", "16", "15"}};
  for (const Typed& t : typed) {
    ASSERT_TRUE(ui_->Fill(ui_->Find(t.edit), t.text));
    EXPECT_EQ(Text(t.edit), t.shown) << t.edit;
  }
  // Leaving an edit applies: right 127, nibbles 15/15, never the direction bit.
  EXPECT_EQ(Staged(1), K(0x11, 0xFF, 0xFF));
  EXPECT_TRUE(panel_->SaveButtonsEnabled());

  panel_->ShowEntry({1, K(0x12, 0x01, 0xFD), 1, K(0x10, 0x02, 0x00)});
  EXPECT_EQ(Text("keyset_mousewheel_num_edit"), "3");
  EXPECT_EQ(dynamic_cast<CComboUI*>(ui_->Find("keyset_mousewheel_combo"))->GetCurSel(), 1);
  ASSERT_TRUE(ui_->Fill(ui_->Find("keyset_mousewheel_num_edit"), "200"));
  // 200 is clamped to 127 before it is staged.
  EXPECT_EQ(Text("keyset_mousewheel_num_edit"), "127");
  EXPECT_EQ(Staged(1), K(0x12, 0x01, 0x81));  // down 127, not a wrapped count

  panel_->ShowEntry({1, K(0x14, 0x64, 0x03), 1, K(0x10, 0x02, 0x00)});
  ASSERT_TRUE(ui_->Fill(ui_->Find("keyset_mousefire_interval_edit"), "999"));
  // 999 shows 255, the largest value one byte holds, and that is what is staged.
  EXPECT_EQ(Text("keyset_mousefire_interval_edit"), "255");
  EXPECT_EQ(Staged(1), K(0x14, 0xFF, 0x03));
}

// A modifier alone (Shift, 20 02 00) used to be rebuilt as 20 00 00 as soon
// as its field was left.
TEST_F(KeyPanelTest, AModifierAloneSelectsItsCheckAndSurvivesLeavingTheField) {
  ASSERT_TRUE(ui_->Click("key_1"));
  for (const auto& [code, check] : {std::pair{K(0x20, 0x02, 0x00), "key_ComBox_check_2"},
                                   std::pair{K(0x20, 0x40, 0x00), "key_ComBox_check_3"}}) {
    // Each modifier-only code selects its check box and leaves the key text empty.
    panel_->ShowEntry({1, code, 1, K(0x10, 0x02, 0x00)});
    EXPECT_TRUE(Selected(check));
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "");
    ASSERT_NE(FocusKeyField(), nullptr);
    // Clicking the save button first takes focus from the key field, so leaving the field and
    // applying both run.
    ASSERT_TRUE(ui_->Click("key_butt_keysave"));  // leaves the field, then applies
    EXPECT_EQ(Staged(1).p2, 0);
    EXPECT_EQ(Staged(1), K(0x20, static_cast<uint8_t>(code.p1 == 0x40 ? 0x04 : 0x02), 0x00));
  }
}

TEST_F(KeyPanelTest, TheKeyFieldTakesTheWindowsOwnKeys) {
  ASSERT_TRUE(ui_->Click("key_1"));
  // Item 6 of the function combo opens the keyboard tab.
  ASSERT_TRUE(Pick("keyset_function_combo", 6));
  EXPECT_EQ(panel_->CurrentTab(), KeyPanelTab::kKeyboard);
  QLineEdit* field = FocusKeyField();
  ASSERT_NE(field, nullptr);

  struct Capture {
    const char* what;
    std::vector<std::pair<quint32, Qt::Key>> keys;
    KeyAssignment code;
    const char* check;
    const char* text;
  };
  const Capture captures[] = {
      {"Ctrl+A", {{kLeftCtrl, Qt::Key_Control}, {kKeyA, Qt::Key_A}}, K(0x20, 0x01, 0x04), "key_ComBox_check_1", "A"},
      {"right Ctrl keeps A", {{kRightCtrl, Qt::Key_Control}}, K(0x20, 0x01, 0x04), "key_ComBox_check_1", "A"},
      {"keypad Enter", {{kKeypadEnter, Qt::Key_Enter}}, K(0x20, 0x01, 0x58), "key_ComBox_check_1", "Num Enter"},
      {"a key no row names", {{kNoSuchKey, Qt::Key_unknown}}, K(0x20, 0x01, 0x58), "key_ComBox_check_1", "Num Enter"},
  };
  for (const Capture& c : captures) {
    // Each capture's keys are pressed in turn; the expected staged code, check and text below
    // follow from the full sequence.
    for (const auto& [keycode, key] : c.keys) Press(field, keycode, key);
    EXPECT_EQ(Staged(1), c.code) << c.what;
    EXPECT_TRUE(Selected(c.check)) << c.what;
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), c.text) << c.what;
    // The native field shows the key's name, not typed characters.
    EXPECT_EQ(field->text(), c.text) << "the overlay shows the key, nothing typed";
  }
  // While the field captures, window shortcuts do not take its keys.
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier, kKeyA, 0, 0);
  // Ignored first, so acceptance afterwards can only come from the field.
  shortcut.ignore();
  QCoreApplication::sendEvent(field, &shortcut);
  EXPECT_TRUE(shortcut.isAccepted());

  // Clearing leaves the modifier alone.
  ASSERT_TRUE(ui_->Click("key_butt_clear"));
  // Clearing drops the key but keeps the modifier check.
  EXPECT_EQ(Staged(1), K(0x20, 0x01, 0x00));
}

TEST_F(KeyPanelTest, TheOnlyLeftClickIsRefusedUntilAnotherButtonClicks) {
  ASSERT_TRUE(ui_->Click("key_0"));
  // key_0 is the only left click, so selecting it is refused with message_text_6 and the panel
  // stays hidden.
  EXPECT_EQ(dialogs_.told, QStringList{"message_text_6"});
  EXPECT_FALSE(panel_->KeySetShown());
  EXPECT_EQ(page_->GetSelectedKey(), -1);

  ASSERT_TRUE(ui_->Click("key_1"));
  EXPECT_TRUE(panel_->KeySetShown());
  // Selecting key_1 shows the key panel, and its key image is not hidden.
  EXPECT_EQ(dynamic_cast<CDeviceKeyButtonUI*>(ui_->Find("key_1"))->IsKeyImageHidden(), 0);
  ASSERT_TRUE(Pick("keyset_function_combo", 1));
  ASSERT_TRUE(Pick("keyset_mousekey_combo", 0));  // left click
  EXPECT_EQ(Staged(1), K(0x10, 0x01, 0x00));
  // With key_1 now also a left click, key_0 can be selected with no new message.
  ASSERT_TRUE(ui_->Click("key_0"));
  EXPECT_EQ(page_->GetSelectedKey(), 0);
  EXPECT_EQ(dialogs_.told.size(), 1);
}

// A profile whose key list is shorter than the picture's hot-spots: the
// hot-spots past it select nothing.
TEST_F(KeyPanelTest, HotSpotsPastTheKeyListSelectNothing) {
  // Only two keys, while the layout has six hot-spots.
  std::ofstream(profile_) << R"({"Device":[{"KeyList":[{"Assignment":1048832,"DefaultAssignment":1048832},)"
                             R"({"Assignment":1049088,"DefaultAssignment":1049088}]}]})";
  ASSERT_TRUE(page_->Editor().Reload());
  ASSERT_EQ(page_->Editor().Keys().size(), 2u);
  ASSERT_TRUE(ui_->Click("key_4"));
  // Past the list, a click selects nothing, shows nothing and raises no message.
  EXPECT_EQ(page_->GetSelectedKey(), -1);
  EXPECT_FALSE(panel_->KeySetShown());
  EXPECT_TRUE(dialogs_.told.isEmpty());
  ASSERT_TRUE(ui_->Click("key_1"));
  EXPECT_EQ(page_->GetSelectedKey(), 1);
  EXPECT_EQ(panel_->Entry().current, K(0x10, 0x02, 0x00));
}

TEST_F(KeyPanelTest, AMediaKeyIsStagedUntilSavedToTheMouse) {
  // Read before editing, so the unsaved edit can be shown to leave the mouse unchanged.
  const Bytes before = ForwardButtonSlot();
  ASSERT_TRUE(ui_->Click("key_3"));
  ASSERT_TRUE(Pick("keyset_function_combo", 7));
  ASSERT_TRUE(Pick("keyset_media_combo", 7));  // mute
  EXPECT_EQ(Staged(3), K(0x30, 0xE2, 0x00));
  EXPECT_EQ(ForwardButtonSlot(), before);  // staged: nothing sent yet
  EXPECT_TRUE(page_->Editor().HasStagedKeys());

  ASSERT_TRUE(ui_->Click("key_butt_prosave"));
  // Saving sends the staged key to the device's key slot and clears the staging.
  EXPECT_EQ(ForwardButtonSlot(), (Bytes{0x30, 0xE2, 0x00}));
  EXPECT_FALSE(page_->Editor().HasStagedKeys());
  EXPECT_FALSE(panel_->SaveButtonsEnabled());
  // The profile file holds it: a fresh editor reads it back.
  ZodezMouseEditor reread;
  // A separate editor over the same files sees the saved key, proving the profile file was written
  // too.
  ASSERT_TRUE(reread.Open(page_->Editor().Files()));
  EXPECT_EQ(reread.Keys().at(3).current, K(0x30, 0xE2, 0x00));
}

TEST_F(KeyPanelTest, StagedEditsAreDroppedOnlyWhenTheUserAgrees) {
  ASSERT_TRUE(ui_->Click("key_2"));
  ASSERT_TRUE(Pick("keyset_function_combo", 8));
  ASSERT_TRUE(Pick("keyset_system_combo", 1));
  ASSERT_TRUE(page_->Editor().HasStagedKeys());

  dialogs_.answer = false;  // keep them: the keys tab stays
  // With staged keys, leaving the key tab asks first; a no keeps the tab, the staging and the
  // enabled save buttons.
  ASSERT_TRUE(ui_->Click("deng_Op_tab"));
  EXPECT_EQ(dialogs_.asked, QStringList{"keyset_discard_text"});
  EXPECT_TRUE(Selected("key_Op_tab"));
  EXPECT_FALSE(Selected("deng_Op_tab"));
  EXPECT_EQ(page_->GetFunctionState(), kFunctionKeys);
  EXPECT_TRUE(page_->Editor().HasStagedKeys());
  EXPECT_TRUE(panel_->SaveButtonsEnabled());

  dialogs_.answer = true;  // drop them
  ASSERT_TRUE(ui_->Click("deng_Op_tab"));
  EXPECT_EQ(page_->GetFunctionState(), kFunctionLighting);
  EXPECT_FALSE(page_->Editor().HasStagedKeys());
  EXPECT_FALSE(panel_->SaveButtonsEnabled());
  // Dropping restores the value the mouse holds for that button.
  EXPECT_EQ(Staged(2), K(0x10, 0x04, 0x00));

  // Cancel drops them too and shows the key as the mouse has it.
  ASSERT_TRUE(ui_->Click("key_Op_tab"));
  ASSERT_TRUE(Pick("keyset_function_combo", 8));
  ASSERT_TRUE(Pick("keyset_system_combo", 0));
  // Cancel drops staged keys and returns the panel to the default tab.
  ASSERT_TRUE(ui_->Click("key_butt_keycancel"));
  EXPECT_FALSE(page_->Editor().HasStagedKeys());
  EXPECT_EQ(panel_->CurrentTab(), KeyPanelTab::kDefault);
  // A profile switch asks the same question.
  ASSERT_TRUE(Pick("keyset_function_combo", 8));
  ASSERT_TRUE(Pick("keyset_system_combo", 2));
  ASSERT_TRUE(page_->Editor().HasStagedKeys());
  dialogs_.answer = false;
  // A declined question returns false and keeps the staged keys.
  EXPECT_FALSE(page_->ConfirmDropStagedKeys());
  EXPECT_TRUE(page_->Editor().HasStagedKeys());
}

TEST_F(KeyPanelTest, AMacroPastTheLibraryBuildsTheDefault) {
  ASSERT_TRUE(ui_->Click("key_1"));
  // Two macros in the library for this test.
  panel_->SetMacroNames({"one", "two"});
  panel_->ShowEntry({1, K(0x71, 0x01, 0x0A), 1, K(0x10, 0x02, 0x00)});
  EXPECT_TRUE(Usable("keyset_macro_cycle_edit"));
  EXPECT_EQ(Text("keyset_macro_cycle_edit"), "10");
  EXPECT_EQ(Built(), K(0x71, 0x01, 0x0A));
  ASSERT_TRUE(Pick("keyset_macro_over_combo", 1));
  // Picking item 1 of the over combo makes the cycle edit unusable and stages the plain macro
  // code.
  EXPECT_FALSE(Usable("keyset_macro_cycle_edit"));
  EXPECT_EQ(Staged(1), K(0x70, 0x01, 0x01));
  // The macro was deleted meanwhile: index 5 is past the library.
  panel_->ShowEntry({1, K(0x70, 0x05, 0x00), 1, K(0x10, 0x02, 0x00)});
  // A macro index past the two names leaves the combo without a selection, and the panel builds
  // the key's default.
  EXPECT_EQ(dynamic_cast<CComboUI*>(ui_->Find("keyset_macro_combo"))->GetCurSel(), -1);
  EXPECT_EQ(Built(), K(0x10, 0x02, 0x00));
}

// Every function tab in every language: texts fit, controls stay inside the
// panel. With ZODEZ_PANEL_PNG set to a folder each tab is written there.
class KeyPanelLookTest : public KeyPanelTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Runs the shared setup in the language given by the test parameter.
  void SetUp() override { Start(GetParam()); }
};

TEST_P(KeyPanelLookTest, EveryTabFits) {
  // Screenshots are written only when the variable names a folder; the checks run either way.
  const QString out = qEnvironmentVariable("ZODEZ_PANEL_PNG");
  const QString language = GetParam();
  if (!out.isEmpty()) {
    EXPECT_TRUE(Grab(host_->GetPaintManager()).save(QDir(out).filePath("keys_none_" + language + ".png")));
  }
  // The panel is checked before any key is selected as well as on each tab.
  EXPECT_EQ(LookProblems(panel_), QStringList());
  ASSERT_TRUE(ui_->Click("key_1"));
  panel_->SetMacroNames({"Reload", "Burst"});
  for (int tab = 0; tab < kKeyPanelTabCount; ++tab) {
    // A failed pick is allowed only for tab 0.
    ASSERT_TRUE(Pick("keyset_function_combo", tab) || tab == 0);
    if (tab == static_cast<int>(KeyPanelTab::kMacro)) {
      // On the macro tab item 4 of the over combo is picked before the grab.
      ASSERT_TRUE(Pick("keyset_macro_over_combo", 4));
    }
    const QImage image = Grab(host_->GetPaintManager());
    EXPECT_EQ(LookProblems(panel_), QStringList()) << "tab " << tab;
    if (!out.isEmpty()) {
      EXPECT_TRUE(image.save(QDir(out).filePath(QString("keys_%1_%2.png").arg(tab).arg(language))));
    }
  }
}

// Each test runs once per listed language.
INSTANTIATE_TEST_SUITE_P(Languages, KeyPanelLookTest, ::testing::Values("en", "zh_CN", "zh_TW"));

}  // namespace
}  // namespace zodez::test
