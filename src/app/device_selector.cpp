/*
 * Builds one device page per kind row; each page gets a selector entry, a power panel and a tab in
 * the device switch. It then follows device arrivals and removals to open channels and to show,
 * hide and select those entries. An entry's id is its index in m_entries, and each page is given
 * that id, so DeviceChanged and DeviceKeyEvent find the page by it. Command interfaces open or
 * close a page's command channel and show or hide its entry; notification interfaces only open or
 * close its notification channel. After each arrival or removal, entries whose last open failed
 * are tried again and the no-device panel is refreshed.
 */
#include "app/device_selector.h"

#include "device/hid_open_advice.h"
#include "device/notification_listener.h"
#include "dui/container.h"
#include "dui/dialog_builder.h"
#include "dui/label.h"
#include "dui/paint_manager.h"
#include "dui/resource_manager.h"
#include "dui/window.h"
#include "pages/device_option.h"
#include "pages/device_page.h"
#include "panels/power_panel.h"
#include "platform/log.h"
#include "protocol/page_rules.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "selector";
const CDuiString kPowerPanelLayout = "XML\\CustomControlXML\\MpDevicePower.xml";
// One name serves both to find the tab layout and as each select button's bindtablayoutname.
const CDuiString kDeviceSwitch = "device_switch";

QString Wide(std::wstring_view text) {
  return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

int PageKind(int deviceType) {
  // A wireless mouse shares the mouse page: PageKind(kDeviceWirelessMouse) gives kDeviceMouse, and
  // any other type maps to itself.
  return deviceType == kDeviceWirelessMouse ? kDeviceMouse : deviceType;
}

// The layout's styles and option groups go to the window's manager.
template <class T>
T* Build(const CDuiString& layout, IDialogBuilderCallback& factory, CPaintManagerUI& manager) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(layout, &factory, &manager);
  // Any root that is not a T is deleted and null is returned, so the caller never receives a
  // control of the wrong type.
  if (auto* built = dynamic_cast<T*>(root)) return built;
  delete root;
  LogTrace(kTrace, "layout " + layout.toStdString() + " did not build the expected control");
  return nullptr;
}

}  // namespace

bool SamePageKind(int a, int b) {
  return PageKind(a) == PageKind(b);
}

DeviceSelector::DeviceSelector(CPaintManagerUI& manager, IDialogBuilderCallback& factory, CWindowWnd& window,
                               Hooks hooks)
    : m_manager(manager), m_factory(factory), m_window(window), m_hooks(std::move(hooks)) {
  m_selectLayout = dynamic_cast<CContainerUI*>(manager.FindControl("device_select_layout"));
  m_deviceSwitch = dynamic_cast<CTabLayoutUI*>(manager.FindControl(kDeviceSwitch));
  m_powerSwitch = dynamic_cast<CTabLayoutUI*>(manager.FindControl("device_power_switch"));
  m_noDevice = manager.FindControl("No_device_Link");
}

// ------------------------------------------------------------ creation

bool DeviceSelector::CreatePages(std::span<const DeviceSlot> slotList, std::span<const DeviceKindEntry> kinds,
                                 std::span<const DevicePageLayout> layouts) {
  // Pages are made only once, and only when the layout has all three containers. A row that fails
  // stops the rest, but the pages of earlier rows stay.
  if (!m_entries.empty() || !m_selectLayout || !m_deviceSwitch || !m_powerSwitch) return false;
  // Runs over the shorter of the two tables.
  for (size_t row = 0; row < kinds.size() && row < layouts.size(); ++row) {
    if (!CreatePage(slotList, kinds, layouts, row)) return false;
  }
  RefreshNoDevice();
  return true;
}

bool DeviceSelector::CreatePage(std::span<const DeviceSlot> slotList, std::span<const DeviceKindEntry> kinds,
                                std::span<const DevicePageLayout> layouts, size_t row) {
  const std::optional<PageSlot> at = ResolvePageSlot(slotList, kinds, row);
  if (!at) return true;  // no interface of the row's device: no page
  // The kind and the layout are indexed by the resolved kind, not by ROW.
  const DeviceKindEntry& kind = kinds[static_cast<size_t>(at->kind)];
  const DevicePageLayout& layout = layouts[static_cast<size_t>(at->kind)];
  const DeviceSlot& slot = slotList[static_cast<size_t>(at->slot)];

  // Each control is built only if the one before it was built. On a failure, the controls already
  // built are deleted before any of them is added to a container.
  auto* power = Build<CMpDevicePowerUI>(kPowerPanelLayout, m_factory, m_manager);
  auto* option = power ? Build<CDeviceOptionUI>(Wide(kind.optionLayout), m_factory, m_manager) : nullptr;
  auto* page = option ? Build<CHalvorenUSBDevice>(Wide(layout.pageLayout), m_factory, m_manager) : nullptr;
  if (!page) {
    delete option;
    delete power;
    return false;
  }

  m_powerSwitch->Add(power);
  power->SetPowerPanelOwner(slot.deviceType, slot.role);

  // The page's id is its entry's index, which is the number DeviceChanged and DeviceKeyEvent later
  // receive.
  const int id = static_cast<int>(m_entries.size());
  page->SetLayoutPath(Wide(layout.pageLayout));
  page->SetMainWindow(&m_window, id);
  page->SetKeyCount(layout.keyCount);
  page->SetLightCount(layout.lightCount);
  page->SetPowerPolling(layout.powerPolling != 0);
  page->SetIndicatorLight(layout.indicatorLight);
  page->SetProfileBaseName(CDuiString());
  page->SetKindName(Wide(kind.kindName));
  page->SetPowerPanel(power);
  page->AttachSlot(slot);
  page->SetPageKindCode(kind.pageKindCode);
  page->SetLightLibraryName(Wide(layout.lightLibrary));
  page->InitPage();
  m_deviceSwitch->Add(page);

  m_selectLayout->Add(option);
  if (COptionUI* synchro = option->SynchroButton()) synchro->SetVisible(false);
  // Bound to the tab just added, which is the last one.
  option->BindTab(kDeviceSwitch, m_deviceSwitch->GetCount() - 1);
  if (COptionUI* select = option->SelectButton()) {
    select->SetGroup(Wide(kind.tabGroup));
    select->SetAttribute("bindtablayoutname", kDeviceSwitch);
    select->SetAttribute("bindtabindex", QString::number(option->BoundTabIndex()));
  }
  // A page that never polls its power has nothing to show in its panel.
  option->SetPowerSwitch(Wide(kind.powerSwitch), page->GetPowerPolling() ? m_powerSwitch->GetCount() - 1 : -1);
  option->SetTypeAndRole(kind.deviceType, kind.role);
  // Entries start hidden; CommandArrived shows one when its device's command interface arrives.
  option->SetVisible(false);
  if (CControlUI* name = option->NameLabel()) name->SetText(Wide(kind.kindName));
  option->SetPage(page);
  option->SetPictureControl(page->GetKeyPanel());
  // The entry shows the page's device picture.
  if (CControlUI* picture = option->Walk([](CControlUI* c) { return c->GetName() == QLatin1String("device_select_picture"); })) {
    if (const CControlUI* panel = page->GetKeyPanel()) picture->SetBkImage(panel->GetBkImage());
  }

  m_entries.push_back({option, page, power});
  m_pages.push_back(page);
  return true;
}

// ------------------------------------------------------------ arrivals

DeviceSelector::Entry* DeviceSelector::EntryForCommandSlot(const DeviceSlot& slot) {
  for (Entry& entry : m_entries) {
    // A command slot belongs to the first entry of the same page kind whose slot SameDevice
    // matches.
    if (SamePageKind(entry.page->GetSlot().deviceType, slot.deviceType) && SameDevice(entry.page->GetSlot(), slot)) {
      return &entry;
    }
  }
  return nullptr;
}

DeviceSelector::Entry* DeviceSelector::EntryForNotificationSlot(const DeviceSlot& slot, bool wantOpen) {
  for (Entry& entry : m_entries) {
    const DeviceSlot& own = entry.page->GetSlot();
    // The first entry with the same page kind, vendor and product whose notification channel is in
    // the wanted state is taken. An arrival asks for a closed channel and a removal for an open
    // one.
    if (!SamePageKind(own.deviceType, slot.deviceType) || own.vendorId != slot.vendorId ||
        own.productId != slot.productId || entry.page->NotificationChannelOpen() != wantOpen) {
      continue;
    }
    return &entry;
  }
  return nullptr;
}

void DeviceSelector::SlotArrived(std::span<const DeviceSlot> slotList, int index) {
  const DeviceSlot* slot = SlotAt(slotList, index);
  if (!slot) return;
  if (slot->role == kRoleCommand) {
    CommandArrived(*slot);
  } else if (slot->role == kRoleNotification) {
    if (Entry* entry = EntryForNotificationSlot(*slot, false)) entry->page->OpenNotificationChannel(slot->path);
  }
  RetryFailedOpens(slotList);
  RefreshNoDevice();
}

void DeviceSelector::CommandArrived(const DeviceSlot& slot) {
  Entry* entry = EntryForCommandSlot(slot);
  // No matching entry, or a channel already open, means a repeated arrival, which is ignored.
  if (!entry || entry->page->CommandChannelOpen()) return;
  OpenCommandChannel(*entry, slot);
  // The entry is shown even when the open failed, with its problem text. It is selected only when
  // no entry was visible before, so a second device does not take the view away from the first.
  const bool anyVisible = VisibleEntries() > 0;
  ShowEntry(*entry, true, !anyVisible);
}

void DeviceSelector::OpenCommandChannel(Entry& entry, const DeviceSlot& slot) {
  // On success any old problem text is cleared and the connect timer starts. On failure the reason
  // is kept in m_lastProblem and shown on the entry.
  if (entry.page->OpenCommandChannel(slot)) {
    entry.option->SetConnectionProblem(QString());
    entry.option->StartConnectTimer();
    m_lastProblem.clear();
    return;
  }
  m_lastProblem = QString::fromStdString(DescribeOpenFailure(entry.page->LastOpenError()));
  LogTrace(kTrace, "cannot open " + entry.page->GetKindName().toStdString() + ": " + m_lastProblem.toStdString());
  entry.option->SetConnectionProblem(m_lastProblem);
}

void DeviceSelector::RetryFailedOpens(std::span<const DeviceSlot> slotList) {
  for (Entry& entry : m_entries) {
    // Only entries with a problem and a closed channel are retried, each with the first command
    // slot of the same device that has a path.
    if (!entry.option->HasConnectionProblem() || entry.page->CommandChannelOpen()) continue;
    for (const DeviceSlot& slot : slotList) {
      if (slot.role == kRoleCommand && !slot.path.empty() && SameDevice(slot, entry.page->GetSlot())) {
        OpenCommandChannel(entry, slot);
        break;
      }
    }
  }
}

// ------------------------------------------------------------ removals

void DeviceSelector::SlotRemoved(std::span<const DeviceSlot> slotList, int index) {
  const DeviceSlot* slot = SlotAt(slotList, index);
  if (!slot) return;
  if (slot->role == kRoleCommand) {
    if (Entry* entry = EntryForCommandSlot(*slot)) {
      // Timers are stopped before the channel closes, so none of them fires against a closed
      // device.
      entry->option->StopTimers();
      entry->page->CloseCommandChannel();
      entry->option->SetConnectionProblem(QString());
      RemoveFromView(*entry);
    }
  } else if (slot->role == kRoleNotification) {
    if (Entry* entry = EntryForNotificationSlot(*slot, true)) entry->page->CloseNotificationChannel();
  }
  RetryFailedOpens(slotList);
  RefreshNoDevice();
}

void DeviceSelector::RemoveFromView(Entry& entry) {
  Entry* next = nullptr;
  // Only when the selected entry leaves does the hook run and another entry take over: the first
  // other visible entry in creation order.
  if (entry.option->IsEntrySelected()) {
    if (m_hooks.leavingSelected) m_hooks.leavingSelected();
    for (Entry& other : m_entries) {
      if (&other != &entry && other.option->IsVisible()) {
        next = &other;
        break;
      }
    }
  }
  // Hidden before the next is selected, so the no-device panel and the lighting flag are worked
  // out with this entry already gone.
  ShowEntry(entry, false, false);
  if (next) ShowEntry(*next, true, true);
}

// ----------------------------------------------------------- selection

void DeviceSelector::ShowEntry(Entry& entry, bool show, bool select) {
  entry.option->SetVisible(show);
  if (select) {
    m_deviceSwitch->SelectItem(entry.option->BoundTabIndex());
    const int powerTab = entry.option->PowerTabIndex();
    // The power panel is hidden for an entry without a power tab (-1).
    m_powerSwitch->SetVisible(powerTab >= 0);
    if (powerTab >= 0) m_powerSwitch->SelectItem(powerTab);
    if (COptionUI* button = entry.option->SelectButton()) button->Selected(true, false);
  }
  const int visible = VisibleEntries();
  // With nothing visible, both switches go back to tab 0 and the power panel is hidden.
  if (visible == 0) {
    m_powerSwitch->SelectItem(0);
    m_deviceSwitch->SelectItem(0);
    m_powerSwitch->SetVisible(false);
  }
  RefreshNoDevice();
  const CHalvorenUSBDevice* current = CurrentPage();
  // Only the page of the selected entry is marked shown; with no entry selected, no page is.
  for (const Entry& each : m_entries) each.page->SetPageShown(each.page == current);
  TellSynchronisedLighting();
}

void DeviceSelector::TellSynchronisedLighting() {
  // Synchronised lighting needs at least two visible entries.
  const bool possible = VisibleEntries() > 1;
  for (CHalvorenUSBDevice* page : m_pages) page->SetSynchronisedLightingPossible(possible);
}

bool DeviceSelector::OnEntryClicked(CControlUI* sender) {
  for (Entry& entry : m_entries) {
    COptionUI* button = entry.option->SelectButton();
    if (!sender || button != sender) continue;
    // The button a pick clears reports as well: only the picked one selects.
    if (button->IsSelected() && entry.option->IsVisible()) ShowEntry(entry, true, true);
    // A click on any entry's button counts as handled, even one that only cleared it.
    return true;
  }
  return false;
}

void DeviceSelector::DeviceChanged(int pageId) {
  // Ids outside m_entries are ignored.
  if (pageId < 0 || static_cast<size_t>(pageId) >= m_entries.size()) return;
  Entry& entry = m_entries[static_cast<size_t>(pageId)];
  if (!entry.page->CommandChannelOpen()) return;
  // Sync requests are timed only while the command channel is open, with a delay chosen by the
  // device kind.
  entry.option->StartSyncTimer(SyncRequestDelay(static_cast<uint16_t>(entry.page->GetDeviceKind())));
}

void DeviceSelector::DeviceKeyEvent(int pageId, int key, int action) {
  if (pageId < 0 || static_cast<size_t>(pageId) >= m_entries.size()) return;
  m_entries[static_cast<size_t>(pageId)].page->OnDeviceKeyEvent(key, action);
}

// ------------------------------------------------------------- queries

CHalvorenUSBDevice* DeviceSelector::CurrentPage() const {
  for (const Entry& entry : m_entries) {
    if (entry.option->IsEntrySelected()) return entry.page;
  }
  return nullptr;
}

CHalvorenUSBDevice* DeviceSelector::PageOfType(int deviceType) const {
  for (CHalvorenUSBDevice* page : m_pages) {
    // The first page of the same page kind, in creation order.
    if (SamePageKind(page->GetSlot().deviceType, deviceType)) return page;
  }
  return nullptr;
}

CDeviceOptionUI* DeviceSelector::EntryOf(const CHalvorenUSBDevice* page) const {
  for (const Entry& entry : m_entries) {
    if (entry.page == page) return entry.option;
  }
  return nullptr;
}

int DeviceSelector::VisibleEntries() const {
  int count = 0;
  for (const Entry& entry : m_entries) count += entry.option->IsVisible() ? 1 : 0;
  return count;
}

// The pages stay out of reach (focus, clicks) under the no-device panel.
void DeviceSelector::RefreshNoDevice() {
  // The no-device panel and the device switch are always shown opposite to each other.
  const bool any = VisibleEntries() > 0;
  if (m_noDevice) m_noDevice->SetVisible(!any);
  if (m_deviceSwitch) m_deviceSwitch->SetVisible(any);
}

}  // namespace zodez
