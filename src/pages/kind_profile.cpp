/*
 * Points a hub page's profile document at its kind's files. It rebuilds the kind's profile list in
 * LIST, replacing any earlier list, and initialises it. It then sets the document's default,
 * selected-profile and light-library paths and device index 0.
 */
#include "pages/kind_profile.h"

#include "platform/log.h"

namespace zodez {

void SelectKindProfile(DeviceKindFolder folder, int listKind, std::optional<ProfileList>& list,
                       CBasicProfiledata& profile) {
  const AppPaths& paths = AppPaths::Current();
  const std::filesystem::path defaults = paths.DefaultDocument(folder);
  list.emplace(paths.KindFolder(folder), defaults, listKind);
  // A failed list write is only logged; the document is still pointed at the list's selected
  // entry.
  if (list->Init() == ProfileResult::kWriteFailed) LogTrace("profile", "the profile list could not be written");
  profile.SetDefaultDocumentPath(defaults);
  profile.SetProfilePath(list->SelectedProfilePath());
  profile.SetLightLibraryPath(paths.KindFolder(folder));
  profile.SetDeviceIndex(0);
}

}  // namespace zodez
