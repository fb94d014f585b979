#pragma once
// The profile set-up the lit hub pages (pad, headset) share: the kind's
// profile list (made or repaired when missing) and the profile document on
// its selected entry, with the kind's default document and light library.

#include <optional>

#include "platform/app_paths.h"
#include "profile/basic_profiledata.h"
#include "profile/profile_list.h"

namespace zodez {

void SelectKindProfile(DeviceKindFolder folder, int listKind, std::optional<ProfileList>& list,
                       CBasicProfiledata& profile);

}  // namespace zodez
