/*
 * Implements the scripted mouse. The constructor installs Respond as the fake device's responder.
 * Respond answers each packet by copying it, clearing its status, and reading from or writing into
 * one in-memory area at the packet's offset and length. The setters, the accessors and Respond all
 * take the same mutex, so a test can change or inspect the areas while the channel under test is
 * talking to the device.
 */
#include "scripted_mouse.h"

#include <algorithm>

#include "device/command_packet.h"

namespace zodez::testing {
namespace {

// writeTo copies straight into the area. The areas that take writes are therefore sized so that
// offset 0xFFFF plus a full payload still lands inside them.
constexpr std::size_t kAreaSize = 0x10000 + CommandPacket::kMaxPayload;  // any 16-bit offset + a chunk

// Offsets are little-endian: low byte 0x38 with high byte 0x00 gives 56, the offset of a write's
// second chunk.
uint16_t OffsetOf(const Packet& p) {
  return static_cast<uint16_t>(p[CommandPacket::kOffsetLowAt] | (p[CommandPacket::kOffsetHighAt] << 8));
}

}  // namespace

ScriptedMouse::ScriptedMouse()
    : info_(34, 0), settings_(kAreaSize, 0), keyTable_(kAreaSize, 0), macros_(kAreaSize, 0),
      status_(CommandPacket::kMaxPayload, 0) {
  info_[5] = 20;  // key slots
  info_[6] = 4;   // 512-byte macro area
  // The responder captures this, which is why the destructor replaces it.
  device_->SetResponder([this](const Packet& request) { return Respond(request); });
}

ScriptedMouse::~ScriptedMouse() {
  // The device may outlive this object; it must not call back into it.
  device_->SetResponder(
      [](const Packet& request) { return std::vector<Answer>{FakeCommandDevice::EchoAnswer(request)}; });
}

void ScriptedMouse::SetKeyCount(uint8_t count) {
  std::lock_guard lock(lock_);
  info_[5] = count;
}

void ScriptedMouse::SetMacroBlocks(uint8_t blocks) {
  std::lock_guard lock(lock_);
  info_[6] = blocks;
}

void ScriptedMouse::SetKeyTable(const std::vector<uint8_t>& table) {
  std::lock_guard lock(lock_);
  // Copies from byte 0 and leaves every byte past the end of the given table as it was.
  std::copy(table.begin(), table.end(), keyTable_.begin());
}

void ScriptedMouse::SetLinkUp(bool up) {
  std::lock_guard lock(lock_);
  linkUp_ = up;
}

void ScriptedMouse::SetStatusBlock(const std::vector<uint8_t>& status) {
  std::lock_guard lock(lock_);
  std::copy(status.begin(), status.end(), status_.begin());
}

void ScriptedMouse::FailCommand(uint8_t command, uint8_t status) {
  std::lock_guard lock(lock_);
  failure_ = {command, status};
}

void ScriptedMouse::DropLinkAfterChecks(int count) {
  std::lock_guard lock(lock_);
  // Respond reports linkUp_ while checksLeft_ is positive, decrementing it each time, and reports
  // down once it reaches 0. A value of -1 is never changed.
  checksLeft_ = count;
}

std::vector<uint8_t> ScriptedMouse::Settings(std::size_t offset, std::size_t length) const {
  std::lock_guard lock(lock_);
  return {settings_.begin() + static_cast<std::ptrdiff_t>(offset),
          settings_.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

void ScriptedMouse::PutSettings(std::size_t offset, const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(lock_);
  std::copy(bytes.begin(), bytes.end(), settings_.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::vector<uint8_t> ScriptedMouse::KeyTable(std::size_t length) const {
  std::lock_guard lock(lock_);
  return {keyTable_.begin(), keyTable_.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::vector<uint8_t> ScriptedMouse::Macros(std::size_t length) const {
  std::lock_guard lock(lock_);
  return {macros_.begin(), macros_.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::vector<Answer> ScriptedMouse::Respond(const Packet& request) {
  std::lock_guard lock(lock_);
  Packet answer = request;
  answer[CommandPacket::kStatusAt] = 0;
  const uint8_t command = request[CommandPacket::kCommandAt];
  // A scripted failure answers before any area is touched. A failed write therefore leaves memory
  // unchanged, and the payload echoes the request.
  if (failure_ && failure_->first == command) {
    answer[CommandPacket::kStatusAt] = failure_->second;
    return {answer};
  }
  const std::size_t offset = OffsetOf(request);
  // The length byte is capped at kMaxPayload so both payload loops stay inside the packet.
  const std::size_t length = std::min<std::size_t>(request[CommandPacket::kLengthAt],
                                                   CommandPacket::kMaxPayload);
  uint8_t* payload = answer.data() + CommandPacket::kPayloadAt;
  const uint8_t* data = request.data() + CommandPacket::kPayloadAt;
  // Bytes past the end of the area read as 0. On the 34-byte info area, offset 30 with length 8
  // gives four real bytes and then four zeros.
  const auto readFrom = [&](const std::vector<uint8_t>& area) {
    for (std::size_t i = 0; i < length; ++i)
      payload[i] = offset + i < area.size() ? area[offset + i] : 0;
  };
  const auto writeTo = [&](std::vector<uint8_t>& area) {
    std::copy(data, data + length, area.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  switch (static_cast<CommandCode>(command)) {
    case CommandCode::ReadDeviceInfo: readFrom(info_); break;
    case CommandCode::ReadMemory: readFrom(settings_); break;
    case CommandCode::WriteMemory: writeTo(settings_); break;
    case CommandCode::ReadKeyTable: readFrom(keyTable_); break;
    case CommandCode::WriteKeyTable: writeTo(keyTable_); break;
    case CommandCode::WriteMacroData: writeTo(macros_); break;
    case CommandCode::ReadStatusMemory: readFrom(status_); break;
    case CommandCode::CheckWirelessLink: {
      bool up = linkUp_;
      // After DropLinkAfterChecks(2), two checks report linkUp_ while the counter goes 2, 1, 0,
      // and every later check reports down.
      if (checksLeft_ == 0) up = false;
      if (checksLeft_ > 0) --checksLeft_;
      payload[0] = up ? 0xFF : 0x00;
      break;
    }
    // Any other command comes back as the request with status 0.
    default: break;
  }
  return {answer};
}

}  // namespace zodez::testing
