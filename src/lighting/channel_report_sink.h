#pragma once
// A light stream's sink on a command channel: each report is one raw output
// report on the channel's interface. A closed channel or a failed write ends
// the stream.

#include "device/command_channel.h"
#include "lighting/light_stream.h"

namespace zodez::lighting {

class ChannelReportSink : public ILightReportSink {
 public:
  explicit ChannelReportSink(DeviceCommandChannel& channel) : channel_(channel) {}
  bool SendReport(std::span<const uint8_t> report, std::chrono::milliseconds timeout) override {
    return channel_.WriteLightReport(report, static_cast<int>(timeout.count())) == kResultOk;
  }

 private:
  DeviceCommandChannel& channel_;
};

}  // namespace zodez::lighting
