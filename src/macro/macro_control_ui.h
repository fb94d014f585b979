#pragma once
// CMacroControlUI: the macro editor of the mouse and keyboard pages
// ("MacroControlItem", built from XML/CustomControlXML/MacroControl.xml).
// Left: the macro library ("macro_name_list") and its commands; right: the
// selected macro's events ("macro_action_list"), one row per event with
// its delay box, the record and stop buttons, the timing choice, hand
// insertion of mouse actions and cursor moves, and the row commands.
//
// The rules live in MacroRecorder and MacroLibrary; the panel mirrors the
// recorder's rows and binds the controls. It handles its own controls'
// notifications; the page forwards hook events, menu commands and the
// window's "capture must end" to it.
//
// A recording keeps its capture until it stops: by the stop button, or
// when the page ends it (window hidden or minimised, device gone). Every
// stop saves the macro. Where only this window's own input can be
// captured (Wayland, the keyboard held by another program) it records
// that and says so; when no capture can start it says why and stays idle.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>

#include "dui/container.h"
#include "dui/paint_manager.h"
#include "macro/device_hook.h"
#include "macro/macro_recorder.h"
#include "profile/macro_library.h"

namespace zodez {

class CListUI;
class CWindowWnd;

// What the panel asks of the page that holds it.
class IMacroPanelOwner {
 public:
  virtual ~IMacroPanelOwner() = default;
  // TEXT is a language key when TEXT_IS_KEY, otherwise text to show as is.
  virtual void ShowMessage(const CDuiString& text, bool textIsKey) = 0;
  // An OK / Cancel question by language key; true when confirmed.
  virtual bool Confirm(const CDuiString& textKey) = 0;
  // The library's names or a macro's events changed: the page writes the
  // macros to the device and gives the key panel the new names.
  virtual void MacroLibraryChanged() = 0;
  // A recording started or ended (the page locks its other panels).
  virtual void MacroRecordingChanged(bool recording) = 0;
  // A file to import (SAVE false) or export to; empty when cancelled.
  virtual std::filesystem::path ChooseMacroFile(bool save) = 0;
  // The window the action menu reports to; null: no menu.
  virtual CWindowWnd* MenuWindow() = 0;
};

class CMacroControlUI : public CHorizontalLayoutUI, public INotifyUI, public IMacroRowsView {
 public:
  static constexpr UINT kScrollTimer = 4101;

  CMacroControlUI();
  ~CMacroControlUI() override;
  CDuiString GetClass() const override { return "MacroControl"; }
  void DoInit() override;
  void DoEvent(TEventUI& event) override;

  // Set-up by the page.
  void SetOwner(IMacroPanelOwner* owner) { m_owner = owner; }
  void SetInputHook(IInputHook* hook) { m_hook = hook; }
  // The clock recordings start on (tests).
  void SetClock(std::function<MacroRecorder::Clock::time_point()> now);
  // Where the pointer is, in screen pixels (tests); default the cursor.
  void SetPointerSource(std::function<QPoint()> pointer) { m_pointer = std::move(pointer); }
  void SetMacroFolder(const std::filesystem::path& folder);
  // Fills "macro_name_list" from the library and selects nothing.
  void LoadMacroLibrary();
  std::vector<std::wstring> MacroNames() const;

  // Library commands on the list's selection.
  void NewMacro();
  void RemoveMacro();
  void RenameMacro();
  void SaveMacroFile();
  void LoadMacroFile();
  void ImportMacroFile();
  void ExportMacroFile();
  void SelectMacro(int position);
  int SelectedMacro() const;

  // Recording. False (and the reason shown) when the capture did not start.
  bool StartRecording(TimingMode timing, int captureMode);
  // Ends the capture, restores the controls and saves the macro.
  void StopRecording();
  bool IsRecording() const { return m_recorder.Recording(); }
  // The page's "capture must end": stops a running recording (and saves).
  void EndCapture();
  bool IsConstantDelayChecked() const;

  // Hand insertion: a row of the mouse event table after the selection.
  void InsertMouseAction(std::size_t tableRow);
  // A cursor move (0 left, 1 right, 2 up, 3 down) by its edit's distance.
  void InsertCursorMove(int direction);

  // From the page.
  void OnHookEvent(const HookEvent& event);
  // True when NAME was an item of the action menu.
  bool OnMenuCommand(const CDuiString& name);

  const MacroRecorder& Recorder() const { return m_recorder; }
  // Whether the pointer lies on the stop button now.
  bool PointerOnStopButton() const;

  // INotifyUI: the panel's own controls only.
  void Notify(TNotifyUI& msg) override;

  // IMacroRowsView.
  void RowInserted(std::size_t index) override;
  void RowRemoved(std::size_t index) override;
  void RowChanged(std::size_t index) override;
  void RowsReset() override;
  void SelectionChanged(int index) override;

 private:
  CControlUI* Control(const char* name);
  CListUI* NameList();
  CListUI* ActionList();
  MacroLibrary Library() const { return MacroLibrary(m_folder); }
  static CControlUI* BuildRow();
  static void StyleRow(CControlUI* rowControl);
  void ShowRow(CControlUI* rowControl, const MacroEditRow& row);
  void ShowRecording(bool recording);
  void ShowCaptureStatus(const CDuiString& key);
  void LibraryChanged();
  void OnClick(const CDuiString& name);
  void OnDelayTyped(CControlUI* edit);
  void RowCommand(bool (MacroRecorder::*command)());
  void OpenActionMenu();

  IMacroPanelOwner* m_owner = nullptr;
  IInputHook* m_hook = nullptr;
  std::function<QPoint()> m_pointer;
  std::filesystem::path m_folder;
  MacroRecorder m_recorder;
  bool m_syncing = false;  // the panel itself changes the lists' selection
  bool m_notifierAdded = false;
};

}  // namespace zodez
