#pragma once
// The mouse as the mouse page sees it: its command channel and protocol
// object (configuration read first, as on connection), and its selected
// profile, loaded, changed, saved and converted with the same calls.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device/command_channel.h"
#include "protocol/zodez_protocol.h"
#include "platform/screen_info.h"
#include "profile/profile_list.h"
#include "profile/zodez_profiledata.h"
#include "session.h"

namespace zodez::ctl {

// The connected mouse, configuration read. Throws a CliError: exit 2 when no
// mouse is present, exit 3 when it does not answer.
class MouseLink {
 public:
  explicit MouseLink(Session& session);
  ~MouseLink();
  MouseLink(const MouseLink&) = delete;
  MouseLink& operator=(const MouseLink&) = delete;

  ZodezDeviceProtocol& Protocol() { return *protocol_; }
  // Settles which key table slot each button owns, with the slot memory of
  // the config folder (profile/button_slots.h); `keys` is the profile the
  // mouse holds. Call before changing the profile.
  void AdoptSlots(const AppPaths& paths, std::span<const KeyListEntry> keys);

  bool Wireless() const { return channel_.IsWireless(); }
  const PresentDevice& Device() const { return device_; }

 private:
  PresentDevice device_;
  DeviceCommandChannel channel_;
  std::unique_ptr<IScreenInfo> screen_;
  std::unique_ptr<ZodezDeviceProtocol> protocol_;
};

// The selected mouse profile, loaded as the page loads it.
class MouseProfile {
 public:
  // Throws a CliError (exit 4) when the profile list cannot be written.
  explicit MouseProfile(const AppPaths& paths);

  CZodezProfiledata& Data() { return data_; }
  const ProfileEntry& Entry() const { return list_.Selected(); }
  // The section of the default document replaces the profile's (the page's
  // RestoreDefaults); Save() writes it.
  void LoadDefaults();
  // Throws a CliError (exit 4) when the file cannot be written.
  void Save();
  // What the device sequences write, with the macro image for an area of
  // macroCapacity bytes (empty when the library is missing, empty or too large).
  ZodezProfileValues Values(std::size_t macroCapacity);
  std::vector<std::string> MacroNames() const;

 private:
  void ReadAll();

  AppPaths paths_;
  ProfileList list_;
  CZodezProfiledata data_;
};

// Throws a CliError (exit 3) naming what the mouse did not take, when the
// result of a write is not 1.
void RequireWritten(int result, const std::string& what);

}  // namespace zodez::ctl
