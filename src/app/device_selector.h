#pragma once
// The main window's side of device discovery: one device page per device
// kind row, each with its selector entry and power panel, all built hidden
// when the window first shows. A command interface that arrives opens its
// page's command channel and shows the entry (selected when no other entry
// was shown); a notification interface opens the page's notification
// channel and starts its listener. Removal closes the channel, hides the
// entry and selects another one. "No_device_Link" covers the pages while no
// entry is shown.
//
// A command channel that cannot be opened (on Linux: no udev rule) marks
// its entry as not connected with the reason; every later arrival or
// removal tries it again.
//
// Everything here runs on the UI thread.

#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "device/device_tables.h"
#include "dui/win_types.h"

namespace zodez {

class CContainerUI;
class CControlUI;
class CDeviceOptionUI;
class CHalvorenUSBDevice;
class CMpDevicePowerUI;
class CPaintManagerUI;
class CTabLayoutUI;
class CWindowWnd;
class IDialogBuilderCallback;
struct TNotifyUI;

class DeviceSelector {
 public:
  // What the selector asks of its window.
  struct Hooks {
    // The selected device is leaving: close pop-ups and message boxes,
    // stop input capture.
    std::function<void()> leavingSelected;
  };

  DeviceSelector(CPaintManagerUI& manager, IDialogBuilderCallback& factory, CWindowWnd& window, Hooks hooks);

  // Builds the pages, entries and power panels, one per kind row that a
  // slot of SLOTS belongs to. Once; false when a layout could not be built
  // (what was built before stays).
  bool CreatePages(std::span<const DeviceSlot> slotList, std::span<const DeviceKindEntry> kinds,
                   std::span<const DevicePageLayout> layouts);

  // Slot messages; SLOTS is the window's slot list.
  void SlotArrived(std::span<const DeviceSlot> slotList, int index);
  void SlotRemoved(std::span<const DeviceSlot> slotList, int index);
  // Tries again the command channels that could not be opened.
  void RetryFailedOpens(std::span<const DeviceSlot> slotList);
  // A page's listener reported a change of its device.
  void DeviceChanged(int pageId);
  void DeviceKeyEvent(int pageId, int key, int action);
  // The user picked an entry ("selectchanged" of a "device_select").
  // False when SENDER is no entry's select button.
  bool OnEntryClicked(CControlUI* sender);

  // The page of the first entry that is shown and selected, or null.
  CHalvorenUSBDevice* CurrentPage() const;
  const std::vector<CHalvorenUSBDevice*>& Pages() const { return m_pages; }
  // The first page of a device type (a receiver mouse counts as a mouse).
  CHalvorenUSBDevice* PageOfType(int deviceType) const;
  CDeviceOptionUI* EntryOf(const CHalvorenUSBDevice* page) const;
  int VisibleEntries() const;
  // Shows "No_device_Link" while no entry is shown.
  void RefreshNoDevice();
  // Why the last failed open failed (empty when every open page is fine).
  const QString& LastProblem() const { return m_lastProblem; }

 private:
  struct Entry {
    CDeviceOptionUI* option = nullptr;
    CHalvorenUSBDevice* page = nullptr;
    CMpDevicePowerUI* power = nullptr;
  };

  bool CreatePage(std::span<const DeviceSlot> slotList, std::span<const DeviceKindEntry> kinds,
                  std::span<const DevicePageLayout> layouts, size_t row);
  // The first page of the slot's kind built for the same interface.
  Entry* EntryForCommandSlot(const DeviceSlot& slot);
  Entry* EntryForNotificationSlot(const DeviceSlot& slot, bool wantOpen);
  void OpenCommandChannel(Entry& entry, const DeviceSlot& slot);
  void CommandArrived(const DeviceSlot& slot);
  void ShowEntry(Entry& entry, bool show, bool select);
  void RemoveFromView(Entry& entry);
  void TellSynchronisedLighting();

  CPaintManagerUI& m_manager;
  IDialogBuilderCallback& m_factory;
  CWindowWnd& m_window;
  Hooks m_hooks;
  std::vector<Entry> m_entries;
  std::vector<CHalvorenUSBDevice*> m_pages;
  QString m_lastProblem;

  CContainerUI* m_selectLayout = nullptr;
  CTabLayoutUI* m_deviceSwitch = nullptr;
  CTabLayoutUI* m_powerSwitch = nullptr;
  CControlUI* m_noDevice = nullptr;
};

// Whether two device types share a page kind (a receiver mouse is a mouse).
bool SamePageKind(int a, int b);

}  // namespace zodez
