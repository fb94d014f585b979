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
#include "pages/key_panel_view.h"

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
  // True when MSG was the key panel's, a key hot-spot's, or a function tab
  // switch the user called off to keep staged key edits.
  bool OnKeyNotify(TNotifyUI& msg);
  // Where the key glue tells "message_text_6" and asks before dropping
  // staged key edits (the window's message boxes); not owned. Without it
  // the only left click is still refused, silently, and a tab switch keeps
  // the staged edits.
  void SetKeyDialogs(IKeyDialogs* dialogs) { m_keyDialogs = dialogs; }
  // Before anything that reloads the profile (profile switch, re-apply,
  // defaults): true when nothing is staged or the user agreed to drop the
  // staged key edits, or could not be asked (they are dropped then).
  bool ConfirmDropStagedKeys();
  // After the editor reloaded the profile: the panel shows the selected
  // key's code as the profile holds it, marked saved.
  void RefreshKeyPanel();
  // Selects key INDEX for editing; the panel shows its function.
  void SelectKey(int index) override;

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

  // ------------------------------------------------- zodez_device_keys.cpp
  void OnKeyHotSpot(int index);
  void StageSelectedKey();
  void CommitStagedKeys();
  void CancelStagedKeys();
  // A function tab other than the keys' was picked while key edits are
  // staged: true when the user keeps them (the keys tab stays).
  bool KeepKeysTab();
  IKeyPanelView* m_keyView = nullptr;
  IKeyDialogs* m_keyDialogs = nullptr;
};

}  // namespace zodez
