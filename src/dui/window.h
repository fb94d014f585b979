#pragma once
// Windows. CWindowWnd is a window with a message procedure: Create makes
// its frameless Qt host widget, messages (WM_CLOSE, WM_TIMER, WM_USER + n,
// registered ones...) reach HandleMessage, SendMessage from another thread
// blocks until the UI thread has handled the message, PostMessage queues it.
// WindowImplBase adds the paint manager and the layout: it builds the tree
// from GetSkinFile() on WM_CREATE, hands notifications to Notify (and
// "click" to OnClick), and calls InitWindow once the tree exists.

#include <QPointer>
#include <map>
#include <memory>

#include "dui/dialog_builder.h"
#include "dui/paint_manager.h"

class QEventLoop;
class QTimer;

namespace zodez {

class DuiHostWidget;
struct WindowPort;

// Window style bits the program passes. A window's HostFlags turns them into
// Qt flags; the default reads only WS_CHILD, the others record what the
// caller asked for.
constexpr DWORD UI_WNDSTYLE_FRAME = 0x16CF0000;
constexpr DWORD UI_WNDSTYLE_DIALOG = 0x16C80000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// A process-wide message number for NAME (the same name gives the same
// number), counted from 0xC000 like registered window messages.
UINT RegisterWindowMessage(const CDuiString& name);

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const;
  operator HWND() const { return GetHWND(); }

  // Creates the host widget (hidden) and sends WM_CREATE. PARENT makes the
  // window a transient child of another window.
  HWND Create(HWND parent, const CDuiString& name, DWORD style, DWORD exStyle, int x = 0, int y = 0, int cx = 0,
              int cy = 0);
  HWND Create(HWND parent, const CDuiString& name, DWORD style, DWORD exStyle, const RECT& rc) {
    return Create(parent, name, style, exStyle, rc.left, rc.top, rc.Width(), rc.Height());
  }
  void ShowWindow(bool show = true, bool takeFocus = true);
  // Shows the window modal and runs a nested loop until Close; returns the
  // value given to Close (IDCANCEL when the window went away otherwise).
  UINT ShowModal();
  // Asks the window to close (posts WM_CLOSE with RET).
  void Close(UINT ret = IDOK);
  void CenterWindow();
  void ResizeClient(int cx = -1, int cy = -1);
  bool IsWindow() const;

  // Thread-safe. From the UI thread SendMessage calls HandleMessage at
  // once; from another thread it waits until the UI thread has, and returns
  // 0 if the window is destroyed first. PostMessage returns false when the
  // window is gone.
  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  // From now on every cross-thread SendMessage, waiting or new, returns 0
  // at once and is never handled. A window about to wait for a thread that
  // sends to it calls this first, so the two cannot wait for each other.
  void RefuseCrossThreadSends();

  // Window timers: WM_TIMER with wParam = ID reaches HandleMessage.
  bool SetTimer(UINT id, UINT elapse_ms);
  bool KillTimer(UINT id);

  // Every window alive, for broadcasts inside the process.
  static void ForEachWindow(const std::function<void(CWindowWnd*)>& visit);

 protected:
  virtual CDuiString GetWindowClassName() const { return "DuiWindow"; }
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // After WM_DESTROY, once the window is gone; may delete this.
  virtual void OnFinalMessage(HWND /*hWnd*/) {}
  // Qt flags of the host widget: a frameless top-level window by default,
  // a pop-up for menus (which then closes itself when Qt dismisses it).
  virtual Qt::WindowFlags HostFlags(DWORD style) const;
  // The paint manager the host paints; WindowImplBase has one.
  virtual CPaintManagerUI* GetHostedManager() { return m_ownManager.get(); }
  // Default handling (what the system would do): WM_CLOSE destroys the
  // window, WM_SYSCOMMAND minimises, maximises or restores it.
  LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void DestroyWindow();
  // Lets go of the host widget and refuses further messages (destructors).
  void ReleaseHost();

 private:
  friend struct WindowPort;
  LRESULT Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam);

  std::unique_ptr<CPaintManagerUI> m_ownManager;
  QPointer<DuiHostWidget> m_host;
  std::shared_ptr<WindowPort> m_port;
  std::map<UINT, QTimer*> m_timers;
  QEventLoop* m_modalLoop = nullptr;
  UINT m_modalResult = IDCANCEL;
  bool m_destroying = false;
};

class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
 public:
  WindowImplBase() = default;
  ~WindowImplBase() override;
  CPaintManagerUI& GetPaintManager() { return m_pm; }

  void Notify(TNotifyUI& msg) override;
  virtual void OnClick(TNotifyUI& msg);
  CControlUI* CreateControl(const CDuiString& /*className*/) override { return nullptr; }
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

 protected:
  // The layout file (skin-relative or an index name) and its folder.
  virtual CDuiString GetSkinFile() = 0;
  virtual CDuiString GetSkinFolder() { return CDuiString(); }
  virtual void InitWindow() {}
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  CPaintManagerUI* GetHostedManager() override { return &m_pm; }

  CPaintManagerUI m_pm;
};

}  // namespace zodez
