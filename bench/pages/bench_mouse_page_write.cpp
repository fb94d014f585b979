// Click to device written for a DPI change on the mouse page, against the
// protocol's own minimum for the same write.
//
// The real main window runs offscreen over the emulated mouse. Each round
// types a new resolution into stage 2's edit and leaves it with Tab (the
// clock starts there: typing is the user's time), then waits until the write has finished (the
// mouse's end-of-transfer pause included) and the page has heard so. Measured per round: the wall time from the edit
// being left to the mouse's memory holding the value and to the finished
// write, and the UI thread's CPU time for the handler.
// The minimum is the same settings write sent straight through the
// protocol on a channel of its own, with no page, editor or worker (its
// 10 ms end-of-transfer pause included).
//
// Prints medians over the rounds; the difference of the two medians is the
// page's own cost on the way to the device.
#include <time.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/device_selector.h"
#include "app/main_wnd_fixture.h"
#include "device/device_tables.h"
#include "device/hid_node_source.h"
#include "dui/edit.h"
#include "emulator/emulated_device.h"
#include "emulator/emulated_devices.h"
#include "platform/screen_info.h"
#include "protocol/zodez_protocol.h"
#include "pages/device_option.h"
#include "pages/zodez_device.h"
#include "macro/macro_panel_registration.h"
#include "panels/panel_factory.h"
#include "platform/system_pointer_settings.h"

namespace zodez {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 40;
constexpr std::size_t kStage2IndexAt = 14 + 9 * 1 + 2;  // stage 2's X index in the settings record

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}


class PageBench : public test::MainWindowFixture {
 public:
  bool Start(EmulatedBus& bus) {
    RegisterPanels();
    RegisterMacroPanel();
    CHalvorenZodezDevice::SetPointerServiceFactory([] { return std::make_unique<FakeSystemPointerSettings>(); });
    Open(true, true);
    if (!test::WaitFor([this] { return window->FirstScanDone(); }, 10000)) return false;
    Host()->resize(1350, 810);
    page = dynamic_cast<CHalvorenZodezDevice*>(window->Selector()->PageOfType(kDeviceMouse));
    if (!page) return false;
    mouse = bus.Plug(EmulatedKind::Mouse);
    CDeviceOptionUI* entry = window->Selector()->EntryOf(page);
    if (!test::WaitFor([entry] { return entry->ConnectCalls() == 1; }, 5000)) return false;
    if (!Settle()) return false;
    CControlUI* tab = page->Walk([](CControlUI* c) { return c->GetName() == "system_Op_tab"; });
    return tab && Driver().Click(tab);
  }
  bool Settle() {
    return test::WaitFor([this] { return !page->WritePending(); }, 5000);
  }
  // One round: the edit left with DPI typed; ms until the mouse's memory
  // holds it and until the write finished, and the UI thread's CPU ms.
  bool Round(int dpi, double& heldMs, double& wallMs, double& cpuMs, double& handlerMs) {
    Driver().Find("DPI_edit_1");  // lays the window out
    CControlUI* edit = page->Walk([](CControlUI* c) { return c->GetName() == "DPI_edit_1" && c->IsShownInTree(); });
    if (!edit) {
      std::fprintf(stderr, "no stage 2 edit shown\n");
      return false;
    }
    const uint8_t index = static_cast<uint8_t>(dpi / 100 - 1);
    // Typing is the user's time, not the page's: the clock starts when the
    // typed edit is left (Tab), which is when the page takes the value.
    if (!TypeInto(edit, QString::number(dpi))) {
      std::fprintf(stderr, "the edit took no text\n");
      return false;
    }
    const double cpu0 = ThreadCpuMs();
    const Clock::time_point t0 = Clock::now();
    if (!Driver().Key("Tab")) return false;
    cpuMs = ThreadCpuMs() - cpu0;
    handlerMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // The page hears of the finished write through the UI thread's queue:
    // the round ends when it has, the end-of-transfer pause included.
    bool held = false;
    while (!held || page->WritePending()) {
      if (Clock::now() - t0 > std::chrono::seconds(5)) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (!held && mouse->ReadArea(DeviceArea::Settings, kStage2IndexAt, 1).at(0) == index) {
        held = true;
        heldMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      }
    }
    wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return true;
  }
  bool TypeInto(CControlUI* edit, const QString& text) {
    edit->SetFocus();
    if (!Driver().Key("ctrl+a")) return false;
    for (QChar digit : text) {
      if (!Driver().Key(QString(digit))) return false;
    }
    return edit->IsFocused();
  }
  CHalvorenZodezDevice* page = nullptr;
  std::shared_ptr<EmulatedDevice> mouse;
};

// The settings write alone, on a channel of its own.
bool ProtocolMinimum(std::vector<double>& wallMs) {
  DeviceCommandChannel channel;
  if (!channel.Open(EmulatedMouseCommandPath(), false)) return false;
  const FixedScreenInfo screen(ScreenSize{1920, 1080});
  ZodezDeviceProtocol protocol(channel, screen);
  if (protocol.ReadZodezConfiguration() != kResultOk) return false;
  ZodezProfileValues values;
  values.settings.stages.resize(6);
  const ZodezWriteStep steps[] = {ZodezWriteStep::Settings};
  for (int round = 0; round < kRounds; ++round) {
    values.settings.stages[1].dpiX = static_cast<uint8_t>(15 + round % 2);
    const Clock::time_point t0 = Clock::now();
    if (protocol.Run(steps, values, ScreenSize{1920, 1080}) != kResultOk) return false;
    wallMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return true;
}

int Run() {
  std::string error;
  const std::shared_ptr<EmulatedBus> bus = CreateEmulatedBus("", error);
  if (!bus) {
    std::fprintf(stderr, "no emulated bus: %s\n", error.c_str());
    return 1;
  }
  SetHidNodeSource(bus);
  std::vector<double> pageHeld, pageWall, pageCpu, pageHandler, minimum;
  {
    PageBench bench;
    if (!bench.Start(*bus)) {
      std::fprintf(stderr, "the mouse page did not come up\n");
      return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
      double held = 0, wall = 0, cpu = 0, handler = 0;
      if (!bench.Round(round % 2 ? 1700 : 1600, held, wall, cpu, handler)) {
        std::fprintf(stderr, "round %d: the mouse never got the change\n", round);
        return 1;
      }
      pageHeld.push_back(held);
      pageWall.push_back(wall);
      pageCpu.push_back(cpu);
      pageHandler.push_back(handler);
    }
    bench.Close();
  }
  if (!ProtocolMinimum(minimum)) {
    std::fprintf(stderr, "the direct settings write failed\n");
    return 1;
  }
  SetHidNodeSource(nullptr);
  const double page = Median(pageWall), least = Median(minimum);
  std::printf("rounds                          %d\n", kRounds);
  std::printf("edit left -> mouse memory holds %.2f ms (median)\n", Median(pageHeld));
  std::printf("edit left -> write finished     %.2f ms (median)\n", page);
  std::printf("settings write alone            %.2f ms (median)\n", least);
  std::printf("page's own cost                 %.2f ms (target: under 1 ms)\n", page - least);
  std::printf("UI thread CPU for the handler   %.2f ms (median)\n", Median(pageCpu));
  std::printf("UI thread wall for the handler  %.2f ms (median)\n", Median(pageHandler));
  return 0;
}

}  // namespace
}  // namespace zodez

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return zodez::Run();
}
