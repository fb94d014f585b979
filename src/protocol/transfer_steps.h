#pragma once
// Steps every device kind's configuration read shares.

#include "device/command_channel.h"
#include "device/command_packet.h"

namespace zodez {

// The first failing step decides a sequence's result; later steps still run.
inline void Keep(int& first, int result) {
  if (first == kResultOk && result != kResultOk) first = result;
}

// Opens a transfer, reads the information record into INFO and sets the
// block length to its key table. kResultOk with the transfer open (BEGIN
// holds the opening's result, to keep with the later steps); otherwise the
// transfer is ended and the failure returned, and the caller keeps its old
// configuration (without the key count it is the better guess).
inline int BeginConfigurationRead(DeviceCommandChannel& channel, DeviceInfoRecord& info, int& begin) {
  begin = channel.BeginTransfer();
  const int infoResult = channel.ReadDeviceInfo(info);
  if (infoResult != kResultOk) {
    channel.EndTransfer();
    return infoResult;
  }
  if (channel.SetBlockLength(static_cast<uint32_t>(info.keyTableLength())) != kResultOk) {
    channel.EndTransfer();
    return kResultNoAnswer;
  }
  return kResultOk;
}

}  // namespace zodez
