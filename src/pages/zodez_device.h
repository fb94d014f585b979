#pragma once
// The mouse ("HalvorenZodezDevice"). The page is spread over a few files,
// one per feature, so each stays small:
//   zodez_device.cpp           connection, settings, DPI stages, pointer,
//                              profiles and recoil panels, key info list
//   zodez_device_keys.cpp      the key assignment panel and staged key edits
//   zodez_device_lighting.cpp  the lighting panel and the preview
//   zodez_device_macros.cpp    the macro panel
// Every change goes through the page's mouse editor, the one zodezctl uses.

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
  // The profile's light settings become the page's and the preview's
  // (call after the editor opened or reloaded the profile).
  void ApplyLightSettings() override;
  // Shows the page's light settings on the lighting panel.
  void RefreshLightPanel();
  // Through the editor: checked, saved, written; only what changed.
  bool CommitLightSettings(const LightSettings& settings) override;

  // ----------------------------------------------- zodez_device_macros.cpp
  // Sets up "MacroControlItem" (from InitPage).
  void InitMacroPanel();
  // True when MSG was the macro panel's.
  bool OnMacroNotify(TNotifyUI& msg);

 protected:
  ZodezMouseEditor& Editor() { return m_editor; }
  const ZodezMouseEditor& Editor() const { return m_editor; }

 private:
  ZodezMouseEditor m_editor;
};

}  // namespace zodez
