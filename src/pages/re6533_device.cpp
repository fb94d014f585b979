#include "pages/re6533_device.h"

#include "platform/app_paths.h"
#include "platform/log.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "headset";

}  // namespace

void CHalvorenRE6533Device::InitPage() {
  CHalvorenUSBDevice::InitPage();
  InitAudioPanels();
}

void CHalvorenRE6533Device::OnDeviceConnected() {
  ReadDeviceInformation();
  ReloadProfile();
  ConnectAudio();
}

void CHalvorenRE6533Device::OnDeviceSyncRequest() {
  ReadDeviceInformation();
}

void CHalvorenRE6533Device::OnPageNotify(TNotifyUI& msg) {
  if (HandleAudioNotify(msg)) return;
  CHalvorenUSBDevice::OnPageNotify(msg);
}

void CHalvorenRE6533Device::BuildProfilePaths() {
  const AppPaths& paths = AppPaths::Current();
  const std::filesystem::path defaults = paths.DefaultDocument(DeviceKindFolder::HD);
  m_profiles.emplace(paths.KindFolder(DeviceKindFolder::HD), defaults, profile_kind::kHeadset);
  if (m_profiles->Init() == ProfileResult::kWriteFailed) LogTrace(kTrace, "the profile list could not be written");
  m_profile.SetDefaultDocumentPath(defaults);
  m_profile.SetProfilePath(m_profiles->SelectedProfilePath());
  m_profile.SetLightLibraryPath(paths.KindFolder(DeviceKindFolder::HD));
  m_profile.SetDeviceIndex(0);
}

CDuiString CHalvorenRE6533Device::GetProfilePath() const {
  return QString::fromStdString(m_profile.GetProfilePath().string());
}

int CHalvorenRE6533Device::ReloadProfile() {
  BuildProfilePaths();
  m_profile.LoadDeviceSection(m_profile.GetProfilePath());
  return 1;
}

void CHalvorenRE6533Device::SaveProfile() {
  if (!m_profile.Save()) LogTrace(kTrace, "the profile could not be saved");
}

}  // namespace zodez
