/*
 * Sets up the mouse for the command line. MouseLink finds the present mouse through the session
 * and picks a screen source. It then opens the command channel, using the device row's wireless
 * flag, builds the protocol over channel and screen, and wraps it in a writer that tells the
 * session about each write. The configuration is read before the link is handed out. MouseProfile
 * starts the mouse folder's profile list and opens the selected profile in the editor. Attach then
 * routes editor writes through a link, and SettleSlots assigns key slots against the mouse.
 * RequireWritten and RequireKept turn results into CliErrors with exit codes.
 */
#include "mouse_session.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cli_error.h"
#include "profile/button_slots.h"

namespace zodez::ctl {
namespace {

// The X11 screen when a display answers, else no screen (the record then
// says the screen size is unknown).
std::unique_ptr<IScreenInfo> ChooseScreen() {
  const char* display = std::getenv("DISPLAY");
  // An unset or empty DISPLAY skips the X11 probe entirely, and an X11 source whose primary size
  // is unknown is dropped in favour of the fixed source.
  if (display != nullptr && *display != '\0') {
    auto x11 = CreateX11ScreenInfo();
    if (x11->PrimaryScreenSize().Known()) return x11;
  }
  return std::make_unique<FixedScreenInfo>();
}

// Writes at once and notes that the emulator state is to be saved.
class NotingWriter : public IMouseDeviceWriter {
 public:
  NotingWriter(Session& session, ZodezDeviceProtocol& protocol) : session_(session), direct_(protocol) {}
  std::size_t MacroCapacity() const override { return direct_.MacroCapacity(); }
  int Write(MouseDeviceWrite write) override {
    // The session is told before the write is sent, so the write is noted even when Write returns
    // a failing result.
    session_.NoteDeviceWrite();
    return direct_.Write(std::move(write));
  }

 private:
  Session& session_;
  DirectMouseWriter direct_;
};

}  // namespace

MouseLink::MouseLink(Session& session)
    : device_(session.RequireDevice(KindByName("mouse"))), screen_(ChooseScreen()) {
  // The second argument is true only when the device row says wireless mouse, and a failed open
  // throws before protocol_ and writer_ are built.
  if (!channel_.Open(device_.path, device_.row.deviceType == kDeviceWirelessMouse)) {
    throw CliError(kExitDeviceFailed, "the mouse was found but its command interface did not open; "
                                      "check the udev rule (dist/70-zodez.rules) and replug it");
  }
  // protocol_ and writer_ are declared after channel_ and screen_, so they are destroyed before
  // the objects they were built over.
  protocol_ = std::make_unique<ZodezDeviceProtocol>(channel_, *screen_);
  writer_ = std::make_unique<NotingWriter>(session, *protocol_);
  // The link is usable only after this read returns 1; any other value aborts construction, and
  // the message carries that number.
  const int result = protocol_->ReadZodezConfiguration();
  if (result != 1) {
    throw CliError(kExitDeviceFailed, "the mouse did not answer the configuration read (result " +
                                          std::to_string(result) + "); replug it and try again");
  }
}

MouseLink::~MouseLink() { channel_.Close(); }

MouseProfile::MouseProfile(const AppPaths& paths)
    : paths_(paths),
      list_(paths.KindFolder(DeviceKindFolder::Zodez), paths.DefaultDocument(DeviceKindFolder::Zodez),
            profile_kind::kMouse) {
  // Only kWriteFailed stops here; other Init results let loading go on with whatever the list has
  // selected.
  if (list_.Init() == ProfileResult::kWriteFailed)
    FileFail("cannot write the profile list " + list_.ListPath().string() + "; check the folder's permissions");
  // The editor is given the selected profile's path, the default document and the mouse folder, in
  // that order.
  editor_.Open({list_.SelectedProfilePath(), paths_.DefaultDocument(DeviceKindFolder::Zodez),
                paths_.KindFolder(DeviceKindFolder::Zodez)});
}

void MouseProfile::Attach(MouseLink& link) {
  editor_.SetWriter(&link.Writer());
  editor_.SetScreenSize(link.Screen());
}

void MouseProfile::SettleSlots(MouseLink& link) {
  // The slot memory file lives in the config folder rather than the mouse folder, and the model is
  // keyed by the present device's vendor and product ids.
  const ButtonSlotMemory memory(paths_.ConfigFolder() / kButtonSlotMemoryFile);
  editor_.SettleButtonSlots(link.Protocol(), memory,
                            ButtonSlotModel(link.Device().row.vendorId, link.Device().row.productId));
}

void RequireWritten(int result, const std::string& what) {
  // 1 is the only success value; for example, result 0 throws a message ending in "(result 0)"
  // that points to mouse apply.
  if (result == 1) return;
  throw CliError(kExitDeviceFailed, "the profile keeps the change, but the mouse did not take " + what + " (result " +
                                        std::to_string(result) +
                                        "); run \"zodezctl mouse apply\" once it answers again");
}

}  // namespace zodez::ctl

namespace zodez::ctl {

void RequireKept(const MouseEditResult& result, MouseProfile& profile, const std::string& what, int number) {
  const std::string n = std::to_string(number);
  switch (result.status) {
    case MouseEditStatus::kRefused:
      switch (result.rule) {
        case MouseRule::kLastEnabledStage:
          UsageFail("stage " + n + " is the only enabled stage; enable another stage first");
        case MouseRule::kLastLeftClick:
          UsageFail("button " + n + " is the only left-click button; give left click to another button first");
        case MouseRule::kNoSuchStage:
          // This message gives the valid range from kDpiStageCount rather than echoing the number
          // given.
          UsageFail("STAGE must be 1-" + std::to_string(kDpiStageCount));
        case MouseRule::kNoSuchButton:
          FileFail("the profile's key list has no button " + n + "; run \"zodezctl mouse reset\"");
        // A refusal with no rule breaks out of the inner switch and ends in the generic refusal
        // message below.
        case MouseRule::kNone:
          break;
      }
      UsageFail("the change was refused");
    case MouseEditStatus::kSaveFailed:
      FileFail("cannot write the profile " + profile.Editor().Files().profile.string() +
               "; nothing was sent to the mouse");
    case MouseEditStatus::kDeviceFailed:
      // The device result is checked again rather than thrown at once, so a kDeviceFailed whose
      // deviceResult is 1 returns normally.
      RequireWritten(result.deviceResult, what);
      return;
    case MouseEditStatus::kNoDevice:
      throw CliError(kExitDeviceFailed, "the profile keeps the change, but no mouse took it");
    // Done and queued both count as success for the command.
    case MouseEditStatus::kDone:
    case MouseEditStatus::kQueued:
      return;
  }
}

}  // namespace zodez::ctl
