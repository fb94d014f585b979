#pragma once
// The settings window: the interface language, starting the program with
// the user's session, and the update list. A small modal window owned by
// the main window, one at a time. It tells its owner through messages:
// kApplyLanguage (wParam = the picked language index) when the user picks a
// language, kUpdateCurrent when the check found everything up to date. The
// update check runs on a worker whose results reach this window as posted
// copies; closing stops the worker without waiting on the network.

#include <QPointer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dui/window.h"
#include "net/update_check.h"

class QSocketNotifier;

namespace zodez {

class CComboUI;
class CCheckBoxUI;
class CListUI;
class CTabLayoutUI;
class CUpdateInfoListItemUI;
class IAutostart;
class UpdateCheckWorker;
class UpdateMailbox;
struct UpdateEvent;

// What the window works with besides its owner.
struct SetWndServices {
  IAutostart* autostart = nullptr;         // none: the box is disabled
  std::filesystem::path program;           // what autostart starts; empty: the running program
  std::filesystem::path languageConfig;    // "Language.config"
  std::filesystem::path dataFolder;        // where "updatetime.config" lies; empty: not read or written
  UpdateServer server;
};

class CSetWnd : public WindowImplBase {
 public:
  // Messages to the owner.
  static constexpr UINT kApplyLanguage = 0x0C11;  // wParam: language index
  static constexpr UINT kUpdateCurrent = 0x0C16;
  // The owner's answer to kApplyLanguage comes back as kApplyLanguage
  // (wParam 0): the texts are rebuilt in the new language.
  static constexpr UINT kDpiChanged = 0x02E0;  // wParam low word: dpi; lParam: RECT* or 0
  static constexpr int kWidth = 595;
  static constexpr int kHeight = 380;
  static constexpr int kLargeWidth = 900;
  static constexpr int kLargeHeight = 500;

  explicit CSetWnd(SetWndServices services);
  ~CSetWnd() override;

  // Accepts 48, 72, 96, 120, 144, 168 and 192; anything else is traced as
  // "SET_WND DPI SET ERROR" and becomes 96.
  void SetWindowDpi(int dpi);
  int GetDpi() const { return m_dpi; }
  void SetOwnerAndLanguage(HWND owner, int languageIndex);
  void SetUpdateTargets(std::vector<UpdateTarget> targets);
  const std::vector<UpdateTarget>& UpdateTargets() const { return m_targets; }

  // The overall state line: 0 checking, 1 updates offered, 2 some product
  // got no answer, 3 updating, 4 everything up to date (tells the owner).
  void SetUpdateStatus(int state);
  int GetUpdateStatus() const { return m_updateState; }
  // Ticked offers become confirmed, unticked ones are disabled.
  void ConfirmUpdate();
  // Stops the check: no result is shown after this, and the worker is gone.
  void StopUpdateWorkers();
  bool WorkerRunning() const;

  // The update list's items, in target order.
  std::vector<CUpdateInfoListItemUI*> UpdateItems() const;
  // What the worker reported for each item.
  const std::vector<UpdateInfo>& UpdateResults() const { return m_results; }
  int LanguageIndex() const { return m_languageIndex; }

  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  CControlUI* CreateControl(const CDuiString& className) override;

 protected:
  CDuiString GetWindowClassName() const override { return "SetWnd"; }
  CDuiString GetSkinFile() override { return "setwnd.xml"; }
  void InitWindow() override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

 private:
  void OnWindowInit();
  void FillLanguageList();
  void ShowAutostart();
  void OnAutostartChanged(bool wanted);
  void StartUpdateCheck();
  void TakeUpdateResults();
  void Apply(const UpdateEvent& event);
  void AddUpdateItem(const UpdateInfo& info);
  void RefreshUpdateItem(const UpdateInfo& info, int index);
  void OfferUpdate(int index);
  void ShowUpdateButton();
  void ShowUpToDateLine();
  void OnSelectChanged(TNotifyUI& msg);
  void OnItemSelect(TNotifyUI& msg);
  LRESULT OnSysCommand(WPARAM wParam, bool& bHandled);
  bool MayClose() const;
  void ApplyLanguageFonts();
  void SendToOwner(UINT uMsg, WPARAM wParam);

  SetWndServices m_services;
  std::vector<UpdateTarget> m_targets;
  std::vector<UpdateInfo> m_results;
  // The mailbox outlives the worker that writes into it.
  std::shared_ptr<UpdateMailbox> m_mailbox;
  std::unique_ptr<UpdateCheckWorker> m_worker;
  QPointer<QSocketNotifier> m_resultsReady;  // watches the mailbox while the worker may report

  CListUI* m_updateList = nullptr;
  CComboUI* m_languageList = nullptr;
  CCheckBoxUI* m_autostartBox = nullptr;
  CControlUI* m_autostartError = nullptr;
  CControlUI* m_closeButton = nullptr;
  CControlUI* m_maxButton = nullptr;
  CControlUI* m_restoreButton = nullptr;
  CControlUI* m_laterButton = nullptr;
  CControlUI* m_updateButton = nullptr;
  CTabLayoutUI* m_updatePages = nullptr;
  HWND m_owner = nullptr;
  int m_languageIndex = -1;
  int m_dpi = 96;
  std::string m_lastChecked;
  int m_updateState = 0;
  bool m_initDone = false;
};

// Opens the settings window modally over OWNER and returns when it closed.
// False (and nothing opens) while another settings window is open.
bool ShowSettingsWindow(HWND owner, int dpi, int languageIndex, std::vector<UpdateTarget> targets,
                        SetWndServices services);
// True while a settings window exists.
bool SettingsWindowOpen();
// The settings window ShowSettingsWindow is running, or null. The main
// window sends it CSetWnd::kApplyLanguage (wParam 0) after applying a language.
CSetWnd* OpenSettingsWindow();

}  // namespace zodez
