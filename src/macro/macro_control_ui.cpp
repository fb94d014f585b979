/*
 * Macro page control. It keeps the macro name list in step with the library on disk, and the
 * action list in step with a MacroRecorder that owns the rows. The recorder calls back through
 * RowInserted, RowRemoved, RowChanged, RowsReset and SelectionChanged, and this control rebuilds
 * list entries from the recorder's rows. Recording goes through the IInputHook: StartRecording
 * starts the capture before the recorder, OnHookEvent feeds in delivered events, and StopRecording
 * stops both and saves. m_syncing is set around list changes made from code, so Notify ignores the
 * notifications those changes raise.
 */
#include "macro/macro_control_ui.h"

#include <QCursor>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <array>

#include "dui/edit.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/menu.h"
#include "macro/macro_event_table.h"
#include "profile/json_file.h"
#include "profile/macro_event.h"

namespace zodez {
namespace {

constexpr int kRowHeight = 30;
constexpr int kDelayBoxHeight = 25;
constexpr const char* kActionMenu = "XML/Menus/macro_action_menu.xml";

// The controls disabled while recording.
constexpr std::array<const char*, 3> kLockedWhileRecording = {"macro_name_tab", "macro_tab_macroaction_edit",
                                                               "macro_tab_macrodelay_edit"};
// The distance edits of the four cursor moves, in move order.
constexpr std::array<const char*, 4> kMoveEdits = {"zodez_x_left_edit", "zodez_x_right_edit", "zodez_y_up_edit",
                                                   "zodez_y_down_edit"};

// The language key that says why the capture did not start.
CDuiString CaptureFailureKey(CaptureStatus status) {
  // Statuses without a dedicated key share the generic failure message.
  switch (status) {
    case CaptureStatus::NoDisplay: return "macro_capture_no_display";
    case CaptureStatus::Wayland: return "macro_capture_wayland";
    case CaptureStatus::NoRawInput: return "macro_capture_no_raw_input";
    case CaptureStatus::GrabRefused: return "macro_capture_grab_refused";
    default: return "macro_capture_failed";
  }
}

// Keyboard keys get one name-label style; every other event kind gets the other.
const char* NameStyleOf(NameStyle style) {
  return style == NameStyle::kKeyboard ? "macro_label_keyboard_style" : "macro_label_zodez_style";
}

const char* ActionStyleOf(ActionStyle style) {
  switch (style) {
    case ActionStyle::kDown: return "macro_label_down_style";
    case ActionStyle::kUp: return "macro_label_up_style";
    case ActionStyle::kMove: return "macro_move_text_style";
    case ActionStyle::kText: return "macro_label_text_style";
  }
  // Reached only for an ActionStyle outside the enumerators.
  return "macro_label_text_style";
}

// A typed delay: digits only, at most 65535.
uint16_t DelayOfText(const CDuiString& text) {
  const CDuiString digits = text.trimmed();
  bool ok = false;
  const qulonglong value = digits.toULongLong(&ok);
  // Parsing fails on an empty string, on non-digits and on a number too large for qulonglong; only
  // that last case counts as the longest delay.
  if (!ok) {
    // Digits too many for a number are a long delay; anything else none.
    const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    // Example: a 25-digit string overflows and gives kMaxMacroDelay, while "12a" gives 0.
    return allDigits ? kMaxMacroDelay : 0;
  }
  // Values that parse are clamped: 70000 becomes kMaxMacroDelay and 250 stays 250.
  return static_cast<uint16_t>(std::min<qulonglong>(value, kMaxMacroDelay));
}

// A context-menu entry that starts a recording; a non-zero timing is cast straight to TimingMode.
struct MenuItem {
  const char* name;
  int timing;  // 0: the check box decides
  int mode;
};
// Replacing a row always uses timing 3, whatever the check box says.
constexpr std::array<MenuItem, 7> kRecordingItems = {{
    {"redio_previous_record_time", 0, capture_mode::kInsertBefore},
    {"redio_previous_constant_time", 2, capture_mode::kInsertBefore},
    {"redio_previous_ignore_time", 3, capture_mode::kInsertBefore},
    {"redio_later_record_time", 0, capture_mode::kInsertAfter},
    {"redio_later_constant_time", 2, capture_mode::kInsertAfter},
    {"redio_later_ignore_time", 3, capture_mode::kInsertAfter},
    {"macro_action_edit", 3, capture_mode::kReplace},
}};

struct ButtonItem {
  const char* prefix;
  MouseButton button;
};
// Each prefix names the button whose down and up rows the "<prefix>_down/up/click" menu items
// insert.
constexpr std::array<ButtonItem, 5> kButtonItems = {{
    {"left", MouseButton::Left},
    {"right", MouseButton::Right},
    {"middle", MouseButton::Middle},
    {"forward", MouseButton::Forward},
    {"back", MouseButton::Back},
}};

}  // namespace

// The recorder reports row changes to this view for the whole life of the control.
CMacroControlUI::CMacroControlUI() { m_recorder.SetView(this); }

CMacroControlUI::~CMacroControlUI() {
  // The recorder is detached first so it cannot call back into this control during destruction.
  m_recorder.SetView(nullptr);
  // A capture still running for this recording is stopped here, but the recording is not saved as
  // StopRecording would save it.
  if (m_recorder.Recording() && m_hook) m_hook->StopCapture();
  // Removed only if DoInit managed to register it.
  if (m_notifierAdded && m_pManager) m_pManager->RemoveNotifier(this);
}

void CMacroControlUI::DoInit() {
  // m_notifierAdded keeps repeated DoInit calls from registering twice.
  if (m_pManager && !m_notifierAdded) m_notifierAdded = m_pManager->AddNotifier(this);
  ShowRecording(false);
}

void CMacroControlUI::DoEvent(TEventUI& event) {
  // The scroll timer fires once: it is killed straight away, then the selected action row is
  // scrolled into view 50 ms after the change that armed it.
  if (event.Type == UIEVENT_TIMER && event.wParam == kScrollTimer) {
    if (m_pManager) m_pManager->KillTimer(this, kScrollTimer);
    if (CListUI* list = ActionList(); list && list->GetCurSel() >= 0) list->EnsureItemVisible(list->GetCurSel());
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CMacroControlUI::SetClock(std::function<MacroRecorder::Clock::time_point()> now) {
  m_recorder.SetClock(std::move(now));
}

CControlUI* CMacroControlUI::Control(const char* name) {
  // Searches the control tree by name on each call; every caller checks for a null result.
  return Walk([name](CControlUI* control) { return control->GetName() == name; });
}

CListUI* CMacroControlUI::NameList() { return dynamic_cast<CListUI*>(Control("macro_name_list")); }
CListUI* CMacroControlUI::ActionList() { return dynamic_cast<CListUI*>(Control("macro_action_list")); }

// ---------------------------------------------------------------- library

void CMacroControlUI::SetMacroFolder(const std::filesystem::path& folder) { m_folder = folder; }

void CMacroControlUI::LoadMacroLibrary() {
  CListUI* list = NameList();
  if (!list || m_folder.empty()) return;
  // Suppresses the notifications that RemoveAll and Add may raise, so Notify does not load a macro
  // halfway through the rebuild.
  m_syncing = true;
  list->RemoveAll();
  // Each entry keeps the macro's guid as user data, next to its name.
  for (const MacroInfo& macro : Library().Load()) {
    auto* entry = new CListLabelElementUI;
    entry->SetFixedHeight(kRowHeight);
    entry->SetText(QString::fromStdWString(macro.name));
    entry->SetUserData(QString::fromStdString(macro.guid));
    list->Add(entry);
  }
  m_syncing = false;
  // The action rows are cleared and the action area disabled until a macro is selected again.
  m_recorder.SetRows({});
  // Recording needs at least one macro to write into.
  if (CControlUI* record = Control("macro_btn_starredio")) record->SetEnabled(list->GetCount() > 0);
  if (CControlUI* layout = Control("macro_action_layout")) layout->SetEnabled(false);
}

std::vector<std::wstring> CMacroControlUI::MacroNames() const { return Library().Names(); }

int CMacroControlUI::SelectedMacro() const {
  // Control walks the tree through non-const accessors, so the const query casts away const.
  auto* self = const_cast<CMacroControlUI*>(this);
  CListUI* list = self->NameList();
  return list ? list->GetCurSel() : -1;
}

void CMacroControlUI::SelectMacro(int position) {
  CListUI* list = NameList();
  if (!list) return;
  m_syncing = true;
  // The list selection changes silently and the rows are then loaded once, here.
  list->SelectItem(position, false, false);
  m_syncing = false;
  LoadMacroFile();
}

void CMacroControlUI::LibraryChanged() {
  if (m_owner) m_owner->MacroLibraryChanged();
}

void CMacroControlUI::NewMacro() {
  if (m_folder.empty()) return;
  // No value means the library did not add another macro.
  const std::optional<MacroInfo> added = Library().NewMacro();
  if (!added) {
    if (m_owner) m_owner->ShowMessage("macro_library_full_text", true);
    return;
  }
  LoadMacroLibrary();
  // After the reload the new macro is the last entry; with no list, -1 clears the selection and
  // the rows.
  SelectMacro(NameList() ? NameList()->GetCount() - 1 : -1);
  LibraryChanged();
}

void CMacroControlUI::RemoveMacro() {
  const int position = SelectedMacro();
  if (position < 0) return;
  if (m_owner && !m_owner->Confirm("message_text_4")) return;
  if (!Library().RemoveMacro(static_cast<std::size_t>(position))) {
    if (m_owner) m_owner->ShowMessage("macro_write_failed_text", true);
    return;
  }
  LoadMacroLibrary();
  // After a removal the first macro is selected, or none when the library is empty.
  SelectMacro(NameList() && NameList()->GetCount() > 0 ? 0 : -1);
  LibraryChanged();
}

void CMacroControlUI::RenameMacro() {
  const int position = SelectedMacro();
  if (position < 0) return;
  CControlUI* edit = Control("macro_edit_macroname");
  // Leading and trailing whitespace is dropped before the library checks the name.
  const CDuiString name = edit ? edit->GetText().trimmed() : CDuiString();
  const MacroRenameResult result = Library().RenameMacro(static_cast<std::size_t>(position), name.toStdWString());
  switch (result) {
    case MacroRenameResult::kRenamed:
      // Only the visible label is updated; the list is not reloaded, so the selection stays where
      // it is.
      if (CListUI* list = NameList(); list && list->GetItemAt(position)) list->GetItemAt(position)->SetText(name);
      LibraryChanged();
      break;
    case MacroRenameResult::kEmptyName:
      if (m_owner) m_owner->ShowMessage("message_text_5_1", true);
      break;
    case MacroRenameResult::kNameTaken:
      if (m_owner) m_owner->ShowMessage("message_text_5", true);
      break;
    case MacroRenameResult::kNoSelection:
      break;
    case MacroRenameResult::kWriteFailed:
      if (m_owner) m_owner->ShowMessage("macro_write_failed_text", true);
      break;
  }
}

void CMacroControlUI::SaveMacroFile() {
  const int position = SelectedMacro();
  if (position < 0) return;
  // With no macro selected the method has already returned, so nothing is written.
  const std::vector<MacroRow> rows = m_recorder.RowsForSaving();
  if (!Library().SaveMacroFile(static_cast<std::size_t>(position), rows)) {
    if (m_owner) m_owner->ShowMessage("macro_write_failed_text", true);
    return;
  }
  LibraryChanged();
}

void CMacroControlUI::LoadMacroFile() {
  const int position = SelectedMacro();
  // The action editor can be used only while a macro is selected.
  if (CControlUI* layout = Control("macro_action_layout")) layout->SetEnabled(position >= 0);
  if (position < 0) {
    m_recorder.SetRows({});
    return;
  }
  std::vector<MacroEditRow> rows;
  for (LoadedMacroEvent& event : Library().LoadMacroFile(static_cast<std::size_t>(position))) {
    // Each loaded event becomes an editable row that carries its delay; SetRows replaces all of
    // the recorder's rows at once.
    rows.push_back({std::move(event.event), event.delay});
  }
  m_recorder.SetRows(std::move(rows));
}

void CMacroControlUI::ImportMacroFile() {
  if (!m_owner || m_folder.empty()) return;
  // false asks for a file to open; an empty path stops the import.
  const std::filesystem::path source = m_owner->ChooseMacroFile(false);
  if (source.empty()) return;
  if (!Library().ImportMacroFile(source)) {
    m_owner->ShowMessage("macro_import_failed_text", true);
    return;
  }
  LoadMacroLibrary();
  SelectMacro(NameList() ? NameList()->GetCount() - 1 : -1);
  LibraryChanged();
}

void CMacroControlUI::ExportMacroFile() {
  const int position = SelectedMacro();
  if (!m_owner || position < 0) return;
  // true asks for a target to save to.
  const std::filesystem::path target = m_owner->ChooseMacroFile(true);
  if (target.empty()) return;
  if (!Library().ExportMacroFile(static_cast<std::size_t>(position), target)) {
    m_owner->ShowMessage("macro_write_failed_text", true);
  }
}

// --------------------------------------------------------------- recording

bool CMacroControlUI::IsConstantDelayChecked() const {
  auto* self = const_cast<CMacroControlUI*>(this);
  auto* check = dynamic_cast<COptionUI*>(self->Control("macro_check_time"));
  return check && check->IsSelected();
}

bool CMacroControlUI::StartRecording(TimingMode timing, int captureMode) {
  // A second start during a recording is refused.
  if (m_recorder.Recording()) return false;
  if (timing == TimingMode::kConstantDelay) {
    if (CControlUI* box = Control("macro_fixed_time_edit")) {
      // The recorder settles the constant delay, and the box is rewritten with the value actually
      // used, caret at the end: if "0070" settles at 70, the box shows "70".
      const uint16_t value = m_recorder.SetConstantDelayText(box->GetText().toStdString());
      const CDuiString shown = QString::number(value);
      if (box->GetText() != shown) {
        box->SetText(shown);
        if (auto* edit = dynamic_cast<CEditUI*>(box)) edit->SetSel(static_cast<int>(shown.size()), static_cast<int>(shown.size()));
      }
    }
  }
  // The capture starts before the recorder, so a capture that is refused leaves the recorder
  // untouched.
  const CaptureResult started = m_hook ? m_hook->StartCapture(captureMode) : CaptureResult{};
  if (!started.Started()) {
    const CDuiString key = CaptureFailureKey(started.status);
    // The reason is shown both in the status label and as a message.
    ShowCaptureStatus(key);
    if (m_owner) m_owner->ShowMessage(key, true);
    return false;
  }
  m_recorder.StartRecording(timing, captureMode);
  ShowRecording(true);
  // Where other programs' input is out of reach, only what is typed or
  // clicked in this window goes in: say so plainly.
  if (started.ownWindowOnly) ShowCaptureStatus("macro_capture_own_window");
  if (m_owner) m_owner->MacroRecordingChanged(true);
  return true;
}

void CMacroControlUI::StopRecording() {
  if (!m_recorder.Recording()) return;
  // Every stop ends with a save, so recorded rows reach disk without pressing save.
  m_recorder.StopRecording();
  if (m_hook) m_hook->StopCapture();
  ShowRecording(false);
  if (m_owner) m_owner->MacroRecordingChanged(false);
  SaveMacroFile();
}

// Ending the capture from outside takes the same stop-and-save path.
void CMacroControlUI::EndCapture() { StopRecording(); }

void CMacroControlUI::ShowRecording(bool recording) {
  for (const char* name : kLockedWhileRecording) {
    if (CControlUI* control = Control(name)) control->SetEnabled(!recording);
  }
  if (CListUI* list = ActionList()) {
    // While recording, the action list ignores the mouse, so its rows cannot be picked or edited
    // by clicking.
    list->SetMouseEnabled(!recording);
    list->SetMouseChildEnabled(!recording);
  }
  if (CControlUI* record = Control("macro_btn_starredio")) record->SetVisible(!recording);
  if (CControlUI* stop = Control("macro_btn_stopredio")) stop->SetVisible(recording);
  // An empty key hides the status label.
  ShowCaptureStatus(recording ? "macro_recording_text" : "");
}

void CMacroControlUI::ShowCaptureStatus(const CDuiString& key) {
  if (CControlUI* status = Control("macro_capture_status")) {
    status->SetText(key);
    status->SetVisible(!key.isEmpty());
  }
}

bool CMacroControlUI::PointerOnStopButton() const {
  auto* self = const_cast<CMacroControlUI*>(this);
  CControlUI* stop = self->Control("macro_btn_stopredio");
  // A hidden stop button, or no host to map from, counts as not under the pointer.
  if (!stop || !stop->IsVisible() || !m_pManager || !m_pManager->GetTarget()) return false;
  QWidget* host = m_pManager->GetTarget()->HostWidget();
  if (!host) return false;
  // Layout units to the host's pixels, then to the screen.
  const double scale = m_pManager->GetScale();
  const RECT& rc = stop->GetPos();
  const QRect local(QPoint(qRound(rc.left * scale), qRound(rc.top * scale)),
                    QPoint(qRound(rc.right * scale) - 1, qRound(rc.bottom * scale) - 1));
  const QRect screen(host->mapToGlobal(local.topLeft()), local.size());
  // m_pointer, when set, takes the place of the real cursor position.
  return screen.contains(m_pointer ? m_pointer() : QCursor::pos());
}

void CMacroControlUI::OnHookEvent(const HookEvent& hookEvent) {
  if (!m_recorder.Recording()) return;
  // Key-field messages never belong in a macro.
  if (hookEvent.message == HookMessage::kSingleKey || hookEvent.message == HookMessage::kHitKey) return;
  const InputEvent& event = hookEvent.event;
  // A left-button event with the pointer over the visible stop button is passed to the recorder as
  // onStop.
  const bool onStop = !event.IsKey() && event.button == MouseButton::Left && PointerOnStopButton();
  // When Record reports that nothing was taken, no scroll is scheduled.
  if (!m_recorder.Record(event, onStop)) return;
  // Replace rewrites the selected row in place, so only the modes that insert rows schedule a
  // scroll to the selection.
  if (m_recorder.RecordingCaptureMode() != capture_mode::kReplace && m_pManager) {
    m_pManager->SetTimer(this, kScrollTimer, 50);
  }
}

// ------------------------------------------------------------ hand insertion

void CMacroControlUI::InsertMouseAction(std::size_t tableRow) {
  if (SelectedMacro() < 0) return;
  m_recorder.InsertMouseAction(tableRow);
}

void CMacroControlUI::InsertCursorMove(int direction) {
  // direction indexes kMoveEdits: 0 left, 1 right, 2 up, 3 down; anything else, or no selected
  // macro, does nothing.
  if (direction < 0 || direction > 3 || SelectedMacro() < 0) return;
  CControlUI* edit = Control(kMoveEdits[static_cast<std::size_t>(direction)]);
  // Text that is not a number gives 0; only the low byte is kept, so 300 becomes 44 and -1 becomes
  // 255.
  const long long typed = edit ? edit->GetText().trimmed().toLongLong() : 0;
  // The move rows follow kFirstMoveRow in the same order as kMoveEdits.
  m_recorder.InsertMouseAction(kFirstMoveRow + static_cast<std::size_t>(direction), static_cast<uint8_t>(typed & 0xFF));
  SaveMacroFile();
}

bool CMacroControlUI::OnMenuCommand(const CDuiString& name) {
  for (const MenuItem& item : kRecordingItems) {
    // Menu names are matched without regard to case.
    if (name.compare(item.name, Qt::CaseInsensitive) != 0) continue;
    // Timing 0 leaves the choice to the constant-delay check box.
    const TimingMode timing = item.timing == 0 ? (IsConstantDelayChecked() ? TimingMode::kConstantDelay
                                                                            : TimingMode::kRecordedTime)
                                               : static_cast<TimingMode>(item.timing);
    // The command counts as handled even if the capture refuses to start.
    StartRecording(timing, item.mode);
    return true;
  }
  // While recording, the mouse-button items that insert rows are not handled.
  if (m_recorder.Recording()) return false;
  for (const ButtonItem& item : kButtonItems) {
    const QString prefix = QString(item.prefix) + "_";
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    // Example: "Left_Click" leaves "click", which inserts the left button's down row and then its
    // up row; "right_down" inserts only the down row.
    const QString what = name.mid(prefix.size()).toLower();
    if (what != "down" && what != "up" && what != "click") continue;
    if (what != "up") InsertMouseAction(MouseEventRowOf(item.button, true));
    if (what != "down") InsertMouseAction(MouseEventRowOf(item.button, false));
    // One save after both inserts.
    SaveMacroFile();
    return true;
  }
  return false;
}

void CMacroControlUI::OpenActionMenu() {
  CWindowWnd* window = m_owner ? m_owner->MenuWindow() : nullptr;
  if (!window) return;
  const QPoint at = m_pointer ? m_pointer() : QCursor::pos();
  CMenuWnd::CreateMenu(window, kActionMenu, POINT{at.x(), at.y()});
}

// ------------------------------------------------------------------- rows

void CMacroControlUI::ShowRow(CControlUI* rowControl, const MacroEditRow& row) {
  auto* container = dynamic_cast<CContainerUI*>(rowControl);
  // BuildRow gives each row three children (name label, action label, delay edit); a control of
  // any other shape is left alone.
  if (!container || container->GetCount() < 3) return;
  const EventLook look = LookOfEvent(row.event);
  CControlUI* name = container->GetItemAt(0);
  CControlUI* action = container->GetItemAt(1);
  CControlUI* delay = container->GetItemAt(2);
  name->SetAttribute("style", NameStyleOf(look.nameStyle));
  name->SetText(QString::fromStdString(look.labelKey));
  action->SetAttribute("style", ActionStyleOf(look.actionStyle));
  const bool pressOrRelease = look.actionStyle == ActionStyle::kDown || look.actionStyle == ActionStyle::kUp;
  // Press and release show a resource key that is looked up as a resource; moves and text show
  // their own text.
  action->SetResourceText(pressOrRelease);
  action->SetText(pressOrRelease ? CDuiString(look.actionStyle == ActionStyle::kDown ? "macro_action_down" : "macro_action_up")
                                 : QString::fromStdString(look.actionText));
  delay->SetText(QString::number(row.delay));
  // The event's JSON is kept on the row control as user data.
  rowControl->SetUserData(QString::fromStdString(RenderJson(row.event)));
}

CControlUI* CMacroControlUI::BuildRow() {
  auto* element = new CListContainerElementUI;
  element->SetName("macro_action");
  element->SetFixedHeight(kRowHeight);
  auto* name = new CLabelUI;
  name->SetResourceText(true);
  auto* action = new CLabelUI;
  auto* delay = new CEditUI;
  delay->SetName("macro_delay");
  // The character limit and the bounds restrict typing; DelayOfText still clamps whatever text
  // arrives.
  delay->SetMaxChar(6);
  delay->SetNumberOnly(true);
  delay->SetMinValue(0);
  delay->SetMaxValue(kMaxMacroDelay);
  element->Add(name);
  element->Add(action);
  element->Add(delay);
  return element;
}

// Styles resolve through the paint manager, so they are applied once the
// row is in the list.
void CMacroControlUI::StyleRow(CControlUI* rowControl) {
  auto* container = dynamic_cast<CContainerUI*>(rowControl);
  if (!container || container->GetCount() < 3) return;
  CControlUI* delay = container->GetItemAt(2);
  delay->SetAttribute("style", "macro_label_text_style");
  delay->SetFixedHeight(kDelayBoxHeight);
  delay->SetAttribute("padding", "0,2,0,3");
}

void CMacroControlUI::RowInserted(std::size_t index) {
  CListUI* list = ActionList();
  if (!list) return;
  // Inserting a row may raise list notifications; m_syncing keeps Notify from acting on them.
  m_syncing = true;
  CControlUI* row = BuildRow();
  list->AddAt(row, static_cast<int>(index));
  // The row is inserted first, then styled, then filled from the recorder's row at the same index.
  StyleRow(row);
  ShowRow(row, m_recorder.Rows()[index]);
  m_syncing = false;
}

void CMacroControlUI::RowRemoved(std::size_t index) {
  CListUI* list = ActionList();
  if (!list) return;
  m_syncing = true;
  list->RemoveAt(static_cast<int>(index));
  m_syncing = false;
}

void CMacroControlUI::RowChanged(std::size_t index) {
  CListUI* list = ActionList();
  // Guards against an index the recorder no longer holds.
  if (!list || index >= m_recorder.Rows().size()) return;
  if (CControlUI* row = list->GetItemAt(static_cast<int>(index))) ShowRow(row, m_recorder.Rows()[index]);
}

void CMacroControlUI::RowsReset() {
  CListUI* list = ActionList();
  if (!list) return;
  m_syncing = true;
  // A full rebuild: each of the recorder's rows gets a new control, built, styled and filled in
  // that order.
  list->RemoveAll();
  for (const MacroEditRow& row : m_recorder.Rows()) {
    CControlUI* control = BuildRow();
    list->Add(control);
    StyleRow(control);
    ShowRow(control, row);
  }
  m_syncing = false;
}

void CMacroControlUI::SelectionChanged(int index) {
  CListUI* list = ActionList();
  if (!list) return;
  m_syncing = true;
  // A selection pushed from the recorder is applied silently, so it does not come back to the
  // recorder through Notify.
  list->SelectItem(index, false, false);
  m_syncing = false;
}

// ------------------------------------------------------------ notifications

void CMacroControlUI::OnDelayTyped(CControlUI* edit) {
  CListUI* list = ActionList();
  if (!list) return;
  // Finds the row that owns this delay edit; list positions match recorder indices because rows
  // are inserted at the recorder's indices.
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
    if (row && row->GetCount() >= 3 && row->GetItemAt(2) == edit) {
      m_recorder.SetRowDelay(static_cast<std::size_t>(i), DelayOfText(edit->GetText()));
      return;
    }
  }
}

// The command is a member-function pointer so every row button shares the save-and-scroll tail;
// its bool result is ignored, so even a move that does nothing still saves.
void CMacroControlUI::RowCommand(bool (MacroRecorder::*command)()) {
  (m_recorder.*command)();
  SaveMacroFile();
  if (m_pManager) m_pManager->SetTimer(this, kScrollTimer, 50);
}

void CMacroControlUI::OnClick(const CDuiString& name) {
  if (name == "macro_btn_starredio") {
    StartRecording(IsConstantDelayChecked() ? TimingMode::kConstantDelay : TimingMode::kRecordedTime,
                   capture_mode::kAppend);
  } else if (name == "macro_btn_stopredio") {
    StopRecording();
  } else if (m_recorder.Recording()) {
    // Until the capture ends, the row, library and insert buttons below do nothing.
    return;  // only the stop button acts while recording
  } else if (name == "macro_btn_up") {
    RowCommand(&MacroRecorder::MoveRowUp);
  } else if (name == "macro_btn_down") {
    RowCommand(&MacroRecorder::MoveRowDown);
  } else if (name == "macro_btn_uptop") {
    RowCommand(&MacroRecorder::MoveRowToTop);
  } else if (name == "macro_btn_downbottom") {
    RowCommand(&MacroRecorder::MoveRowToBottom);
  } else if (name == "macro_btn_delete") {
    RowCommand(&MacroRecorder::DeleteRow);
  } else if (name == "macro_btn_deleteall") {
    RowCommand(&MacroRecorder::DeleteAllRows);
  } else if (name == "macro_inset_moveleftkey_btn") {
    InsertCursorMove(0);
  } else if (name == "macro_inset_moverightkey_btn") {
    InsertCursorMove(1);
  } else if (name == "macro_inset_moveupkey_btn") {
    InsertCursorMove(2);
  } else if (name == "macro_inset_movedownkey_btn") {
    InsertCursorMove(3);
  } else if (name == "macro_btn_name_add") {
    NewMacro();
  } else if (name == "macro_btn_name_sub") {
    RemoveMacro();
  } else if (name == "macro_btn_name_edit") {
    RenameMacro();
  } else if (name == "macro_btn_save") {
    SaveMacroFile();
  } else if (name == "macro_btn_cancel") {
    LoadMacroFile();
  } else if (name == "macro_btn_import") {
    ImportMacroFile();
  } else if (name == "macro_btn_export") {
    ExportMacroFile();
  } else if (name == "macro_btn_insert_menu") {
    OpenActionMenu();
  }
}

void CMacroControlUI::Notify(TNotifyUI& msg) {
  // m_syncing drops the notifications raised by this control's own list updates.
  if (!msg.pSender || m_syncing) return;
  bool inside = false;
  // The notifier receives the whole window's notifications, so senders outside this control's
  // subtree are ignored.
  for (CControlUI* c = msg.pSender; c; c = c->GetParent()) {
    if (c == this) {
      inside = true;
      break;
    }
  }
  if (!inside) return;
  const CDuiString& name = msg.pSender->GetName();
  if (msg.sType == "click") {
    OnClick(name);
  } else if (msg.sType == "itemselect" && name == "macro_name_list") {
    LoadMacroFile();
  } else if (msg.sType == "itemselect" && name == "macro_action_list") {
    if (CListUI* list = ActionList()) {
      const int selected = list->GetCurSel();
      // Select runs under m_syncing, so the recorder's SelectionChanged callback does not
      // re-select the list and notify once more.
      m_syncing = true;
      m_recorder.Select(selected);
      m_syncing = false;
    }
  } else if (msg.sType == "itemactivate" && name == "macro_action" && !m_recorder.Recording()) {
    OpenActionMenu();
  } else if (msg.sType == "textchanged" && name == "macro_delay") {
    // Each edit to a delay box updates that row's delay in the recorder at once.
    OnDelayTyped(msg.pSender);
  }
}

}  // namespace zodez
