#pragma once
// The mouse ("HalvorenZodezDevice"). The page is spread over a few files,
// one per feature, so each stays small:
//   zodez_device.cpp           connection, settings, DPI stages, pointer,
//                              profiles and recoil panels, key info list
//   zodez_device_keys.cpp      the key assignment panel and staged key edits
//   zodez_device_lighting.cpp  the lighting panel and the preview
//   zodez_device_macros.cpp    the macro panel
// Every change goes through the page's mouse editor, the one zodezctl uses.

#include <memory>

#include "editors/mouse_editor.h"
#include "pages/device_page.h"

namespace zodez {

class CHalvorenZodezDevice : public CHalvorenUSBDevice {
 public:
  // ------------------------------------------------------ zodez_device.cpp
  void InitPage() override;
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
  // Offers each notification to the feature files in turn, then handles
  // the page's own controls.
  void OnPageNotify(TNotifyUI& msg) override;

  // ------------------------------------------------- zodez_device_keys.cpp
  // Sets up "KeySetControlItem" (from InitPage).
  void InitKeyPanel();
  // True when MSG was the key panel's.
  bool OnKeyNotify(TNotifyUI& msg);

  // --------------------------------------------- zodez_device_lighting.cpp
  // Sets up "LightControlItem" (from InitPage).
  void InitLightPanel();
  // True when MSG was the lighting panel's.
  bool OnLightNotify(TNotifyUI& msg);

  // ----------------------------------------------- zodez_device_macros.cpp
  // Sets up "MacroControlItem" (from InitPage).
  void InitMacroPanel();
  // True when MSG was the macro panel's.
  bool OnMacroNotify(TNotifyUI& msg);
  void SetInputHook(IInputHook* hook) override;
  void OnHookEvent(const HookEvent& event) override;
  void EndInputCapture() override;
  void OnMenuCommand(const CDuiString& name) override;
  // The macro library to the mouse; warns when it does not fit.
  int WriteMacros() override;
  // True while the macro editor records (the profile panel waits).
  bool MacroRecording() const;

 protected:
  ZodezMouseEditor& Editor() { return m_editor; }
  const ZodezMouseEditor& Editor() const { return m_editor; }

 private:
  ZodezMouseEditor m_editor;
  // zodez_device_macros.cpp: the macro editor and what it asks of the page.
  std::shared_ptr<class MacroPanelGlue> m_macroGlue;
};

}  // namespace zodez
