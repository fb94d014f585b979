#pragma once
// The selected headset profile, loaded as the headset page loads it (its
// lighting, light library and audio settings read), for zodezctl's headset
// lighting and audio commands.

#include "cli_error.h"
#include "platform/app_paths.h"
#include "profile/profile_list.h"
#include "profile/re6533_profiledata.h"

namespace zodez::ctl {

class HeadsetProfile {
 public:
  explicit HeadsetProfile(const AppPaths& paths)
      : list_(paths.KindFolder(DeviceKindFolder::HD), paths.DefaultDocument(DeviceKindFolder::HD),
              profile_kind::kHeadset) {
    if (list_.Init() == ProfileResult::kWriteFailed)
      FileFail("cannot write the profile list " + list_.ListPath().string() + "; check the folder's permissions");
    data_.SetDefaultDocumentPath(paths.DefaultDocument(DeviceKindFolder::HD));
    data_.SetProfilePath(list_.SelectedProfilePath());
    data_.SetLightLibraryPath(paths.KindFolder(DeviceKindFolder::HD));
    data_.SetDeviceIndex(0);
    data_.LoadDeviceSection(list_.SelectedProfilePath());
    data_.ReadLightSettings();
    data_.ReadHeadsetSystemSettings();
  }
  CRe6533Profiledata& Data() { return data_; }
  const ProfileEntry& Entry() const { return list_.Selected(); }

 private:
  ProfileList list_;
  CRe6533Profiledata data_;
};

}  // namespace zodez::ctl
