#pragma once
// A mouse that keeps its device areas in memory, behind the scripted device
// of the channel tests: reads answer from memory, writes land in it. Tests
// set its key count, macro area and wireless link, make one command fail,
// and read its memory and the packets it received.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "../link/fake_command_device.h"

namespace zodez::testing {

class ScriptedMouse {
 public:
  ScriptedMouse();
  ~ScriptedMouse();
  ScriptedMouse(const ScriptedMouse&) = delete;
  ScriptedMouse& operator=(const ScriptedMouse&) = delete;

  std::shared_ptr<FakeCommandDevice> Device() const { return device_; }

  void SetKeyCount(uint8_t count);
  void SetMacroBlocks(uint8_t blocks);
  void SetKeyTable(const std::vector<uint8_t>& table);
  void SetLinkUp(bool up);
  void SetStatusBlock(const std::vector<uint8_t>& status);
  // Every later packet with this command is answered with this status.
  void FailCommand(uint8_t command, uint8_t status);
  // Wireless link checks after the first `count` answer "down".
  void DropLinkAfterChecks(int count);

  std::vector<uint8_t> Settings(std::size_t offset, std::size_t length) const;
  void PutSettings(std::size_t offset, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> KeyTable(std::size_t length) const;
  std::vector<uint8_t> Macros(std::size_t length) const;

 private:
  std::vector<Answer> Respond(const Packet& request);

  std::shared_ptr<FakeCommandDevice> device_ = std::make_shared<FakeCommandDevice>();
  mutable std::mutex lock_;
  std::vector<uint8_t> info_;
  std::vector<uint8_t> settings_;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> macros_;
  std::vector<uint8_t> status_;
  bool linkUp_ = true;
  int checksLeft_ = -1;  // -1: no limit
  std::optional<std::pair<uint8_t, uint8_t>> failure_;
};

}  // namespace zodez::testing
