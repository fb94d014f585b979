#pragma once
// The mouse as the mouse page sees it: its command channel and protocol
// object (configuration read first, as on connection), and its selected
// profile behind the mouse editor the page uses, so every change follows
// the page's rules.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device/command_channel.h"
#include "editors/mouse_editor.h"
#include "editors/mouse_writer.h"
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
  // Writes at once, on this thread.
  IMouseDeviceWriter& Writer() { return *writer_; }
  // The screen size the settings record carries (0 x 0 without a display).
  ScreenSize Screen() const { return screen_->PrimaryScreenSize(); }

  bool Wireless() const { return channel_.IsWireless(); }
  const PresentDevice& Device() const { return device_; }

 private:
  PresentDevice device_;
  DeviceCommandChannel channel_;
  std::unique_ptr<IScreenInfo> screen_;
  std::unique_ptr<ZodezDeviceProtocol> protocol_;
  std::unique_ptr<IMouseDeviceWriter> writer_;
};

// The selected mouse profile in the mouse editor, loaded as the page loads it.
class MouseProfile {
 public:
  // Throws a CliError (exit 4) when the profile list cannot be written.
  explicit MouseProfile(const AppPaths& paths);

  ZodezMouseEditor& Editor() { return editor_; }
  const ProfileEntry& Entry() const { return list_.Selected(); }
  // Changes go to the mouse from now on: the editor writes through LINK,
  // with its screen size.
  void Attach(MouseLink& link);
  // Settles which key table slot each button owns, with the slot memory of
  // the config folder (profile/button_slots.h) and the profile the mouse
  // holds. Call before changing the keys.
  void SettleSlots(MouseLink& link);
  std::vector<std::string> MacroNames() const { return editor_.MacroNames(); }

 private:
  AppPaths paths_;
  ProfileList list_;
  ZodezMouseEditor editor_;
};

// Throws a CliError (exit 3) naming what the mouse did not take, when the
// result of a write is not 1.
void RequireWritten(int result, const std::string& what);

// Throws the CliError a refused or failed editor change ends in: a rule as
// a usage error (exit 1; `number` is the stage or button the user gave, from
// 1), a profile that could not be written (exit 4), a write the mouse did
// not take (exit 3, naming `what`).
void RequireKept(const MouseEditResult& result, MouseProfile& profile, const std::string& what, int number = 0);

}  // namespace zodez::ctl
