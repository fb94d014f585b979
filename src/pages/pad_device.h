#pragma once
// The lit mouse pad ("HalvorenZodezPadDevice"): fifteen lights round the
// pad's edge and nothing else. The page edits one lighting effect through
// the pad editor (checked, saved in the selected pad profile, written to the
// pad as its light record), previews it on the pad picture, and re-reads the
// record when the pad reports a change (the record's mode and speed then
// pace the preview; the profile and the panel keep the page's settings).

#include <memory>
#include <optional>

#include <QObject>

#include "editors/hub_record_worker.h"
#include "editors/pad_editor.h"
#include "pages/device_page.h"
#include "panels/panel_owner.h"
#include "profile/basic_profiledata.h"
#include "profile/profile_list.h"
#include "protocol/hub_light_record.h"

namespace zodez {

class CDeviceProfileUI;

class CHalvorenZodezPadDevice : public CHalvorenUSBDevice, public IProfilePanelOwner {
 public:
  CHalvorenZodezPadDevice();

  void InitPage() override;
  void OnDeviceConnected() override;
  void OnDeviceSyncRequest() override;
  void OnPageNotify(TNotifyUI& msg) override;

  // The selected pad profile's lighting becomes the page's, the record's
  // and the preview's.
  void ApplyLightSettings() override;
  void BuildProfilePaths() override;
  CDuiString GetProfilePath() const override;
  int ReloadProfile() override;
  void RefreshControls() override;
  void RestoreDefaults() override;
  void SaveProfile() override;
  // Writes the light record at slot × 64. 1, or the channel's failure.
  int WriteSettings(int slot, int byte0, int flag, int width, int height) override;
  bool CommitLightSettings(const LightSettings& settings) override;

  // IProfilePanelOwner: the profile the panel picked is loaded, shown and
  // written to the pad.
  void ActivateProfile(const std::string& id) override;
  bool IsMacroRecording() const override { return false; }
  void ShowMessage(const CDuiString& text, bool textIsKey) override;

  const HubLightRecord& Record() const { return m_hub.Record(); }
  const CBasicProfiledata& Profile() const { return m_profile; }
  // A record write or read asked for has not reported back yet.
  bool RecordCallPending() const { return m_records.Pending(); }

 private:
  // On the UI thread: a record read paces the preview.
  void OnRecordDone(const HubRecordDone& done);

  CBasicProfiledata m_profile;
  std::optional<ProfileList> m_profiles;
  // The record as the page sets it; the device is written and read through
  // the worker, off the UI thread, and what came of it reaches the UI
  // thread through the context, which goes after the worker.
  HubLightProtocol m_hub;
  std::unique_ptr<QObject> m_recordContext;
  HubRecordWorker m_records;
  // Set up when a pad first shows up, so a start without one touches no
  // profile folder.
  CDeviceProfileUI* m_profilePanel = nullptr;
  bool m_profilePanelReady = false;
};

}  // namespace zodez
