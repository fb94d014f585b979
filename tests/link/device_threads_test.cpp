// The page lighting thread and the notification listener: pace, idleness,
// start/stop, and the listener against the emulated devices on the virtual bus.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/command_channel.h"
#include "device/device_tables.h"
#include "device/discovery.h"
#include "device/lighting_pace.h"
#include "device/lighting_thread.h"
#include "device/notification_listener.h"
#include "emulator/emulated_devices.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = DeviceNotification::Kind;

// Counts the entries listed under /proc/self/fd, which include the descriptor of the directory
// being read, so the number only means something when compared with another call; if the directory
// cannot be opened the result is 0.
int OpenDescriptorCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

// Polls the predicate every millisecond until it holds or the limit has passed; the predicate is
// checked before the first sleep, so a condition that already holds returns at once, and false
// comes back only after a check that failed past the deadline.
template <typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// ---- pace --------------------------------------------------------------------

TEST(LightingPace, StepPeriodsCountTicksOrPasses) {
  // Each row pairs a pace and a speed with the period LightingStepPeriod must return; for Ticks
  // the expected period shrinks by 15625 µs per speed step, so speed 2 gives 78125 − 2 × 15625 =
  // 46875 µs, while speed −1 with Ticks and speed 5 with Passes must give no period at all.
  struct Case {
    LightingPaceKind pace;
    int speed;
    std::optional<std::chrono::microseconds> period;
  } cases[] = {
      {LightingPaceKind::Ticks, 0, 78125us}, {LightingPaceKind::Ticks, 2, 46875us},
      {LightingPaceKind::Ticks, 4, 15625us}, {LightingPaceKind::Passes, 0, 56ms},
      {LightingPaceKind::Passes, 1, 46ms},   {LightingPaceKind::Passes, 4, 14ms},
      {LightingPaceKind::Ticks, -1, std::nullopt}, {LightingPaceKind::Passes, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(LightingStepPeriod(c.pace, c.speed), c.period);
  }
  EXPECT_EQ(LightingPaceOf(kDeviceMouse), LightingPaceKind::Ticks);
  EXPECT_EQ(LightingPaceOf(kDeviceWirelessMouse), LightingPaceKind::Ticks);
  EXPECT_EQ(LightingPaceOf(kDeviceKeyboard), LightingPaceKind::Ticks);
  EXPECT_EQ(LightingPaceOf(kDeviceMousePad), LightingPaceKind::Passes);
  EXPECT_EQ(LightingPaceOf(kDeviceHeadset), LightingPaceKind::Passes);
}

// ---- lighting thread -----------------------------------------------------------

// A step that counts its calls and returns a fixed delay (none: static mode).
struct CountingStep {
  // Atomic because the step runs on the lighting thread while the test reads calls and may flip
  // animated; delay is a plain field and is only set before Start.
  std::atomic<int> calls{0};
  std::atomic<bool> animated{true};
  std::chrono::nanoseconds delay = 20ms;

  // The callback captures this, so the CountingStep must outlive the LightingThread that runs it;
  // each test declares it before the thread, so it is destroyed after the thread.
  LightingThread::StepFunction Function() {
    return [this]() -> std::optional<std::chrono::nanoseconds> {
      calls.fetch_add(1);
      if (!animated.load()) return std::nullopt;
      return delay;
    };
  }
};

// Both conditions are set before Start so the thread has something to step from its first wait;
// SetSynchronised is not called here.
void MakeAnimating(LightingThread& thread) {
  thread.SetChannelOpen(true);
  thread.SetPageVisible(true);
}

TEST(LightingThread, StepsAtTheCallbacksPaceAndWakesOnlyToStep) {
  CountingStep step;
  LightingThread thread(step.Function());
  MakeAnimating(thread);
  ASSERT_TRUE(thread.Start());
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(thread.Stop());
  // 300 ms at 20 ms: 15 steps after the first, with room for a slow machine.
  EXPECT_GE(step.calls.load(), 10);
  EXPECT_LE(step.calls.load(), 17);
  // Each wake is expected to produce a step, with at most two wakes to spare, so a thread that
  // woke on a timer without stepping would fail here.
  EXPECT_LE(thread.WakeCount(), thread.StepCount() + 2);
}

TEST(LightingThread, AStepAskingForNoDelayDoesNotSpin) {
  // A zero and a negative delay are both tried; the step must still run repeatedly, at least 20
  // times in 100 ms, yet be held to a floor between steps rather than called back to back.
  for (std::chrono::nanoseconds delay : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(-5ms)}) {
    SCOPED_TRACE(delay.count());
    CountingStep step;
    step.delay = delay;
    LightingThread thread(step.Function());
    MakeAnimating(thread);
    ASSERT_TRUE(thread.Start());
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(thread.Stop());
    EXPECT_GE(step.calls.load(), 20);
    EXPECT_LE(step.calls.load(), 110);  // one per kMinStepDelay at most
  }
}

TEST(LightingThread, DoesNotWakeWhileThereIsNothingToStep) {
  // Each row leaves the thread with nothing to animate: page hidden, channel closed, synchronised,
  // or a step that reports a static mode.
  struct Case {
    const char* name;
    bool visible, open, synchronised, animated;
    int expectedSteps;  // a static mode is stepped once, then only waited on
  } cases[] = {
      {"page hidden", false, true, false, true, 0},
      {"channel closed", true, false, false, true, 0},
      {"synchronised", true, true, true, true, 0},
      {"static mode", true, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingStep step;
    step.animated = c.animated;
    LightingThread thread(step.Function());
    thread.SetPageVisible(c.visible);
    thread.SetChannelOpen(c.open);
    thread.SetSynchronised(c.synchronised);
    ASSERT_TRUE(thread.Start());
    std::this_thread::sleep_for(150ms);
    // No wake may happen in 150 ms under any of these settings; the single call in the static-mode
    // row is the step that returned no delay, after which the thread only waits.
    EXPECT_EQ(thread.WakeCount(), 0u);
    EXPECT_EQ(step.calls.load(), c.expectedSteps);
    ASSERT_TRUE(thread.Stop());
  }
}

TEST(LightingThread, StepsAtOnceWhenAnimationBecomesPossible) {
  CountingStep step;
  step.delay = 10s;  // only the wake-ups under test can make it step
  LightingThread thread(step.Function());
  // The channel is open but the page is not yet visible, so the thread starts with nothing to step
  // and the first 20 ms must pass without a call.
  thread.SetChannelOpen(true);
  ASSERT_TRUE(thread.Start());
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(step.calls.load(), 0);
  // Each change below must bring exactly one more step, at once.
  auto expectOneStepAfter = [&](auto change) {
    const int before = step.calls.load();
    change();
    // Waits up to 500 ms for the extra step, then 20 ms more to make sure one change does not
    // yield a second step; with a 10 s delay no timed step can land in that window.
    EXPECT_TRUE(WaitUntil([&] { return step.calls.load() == before + 1; }, 500ms));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(step.calls.load(), before + 1);
  };
  expectOneStepAfter([&] { thread.SetPageVisible(true); });
  expectOneStepAfter([&] { thread.SettingsChanged(); });  // a new speed takes effect at once
  // While synchronised, a settings change must not keep the thread stepping; the first 50 ms lets
  // anything already under way finish, and the count must then stay put for the next 50 ms.
  thread.SetSynchronised(true);
  thread.SettingsChanged();
  std::this_thread::sleep_for(50ms);
  const int whileSynchronised = step.calls.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(step.calls.load(), whileSynchronised);
  // Leaving synchronised mode is itself a change that makes stepping possible again, so it too
  // must bring exactly one step.
  expectOneStepAfter([&] { thread.SetSynchronised(false); });
  // Setting a flag to the value it has is no change and wakes nothing.
  const uint64_t wakes = thread.WakeCount();
  thread.SetPageVisible(true);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(thread.WakeCount(), wakes);
}

TEST(LightingThread, StartsAndStopsAThousandTimes) {
  CountingStep step;
  step.delay = 1ms;
  LightingThread thread(step.Function());
  MakeAnimating(thread);
  // The descriptor count taken before the loop must match the one after it, so every Stop must
  // release whatever descriptors its Start opened.
  const int descriptors = OpenDescriptorCount();
  const auto start = Clock::now();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(thread.Start()) << i;
    EXPECT_FALSE(thread.Start());  // one run at a time
    ASSERT_TRUE(thread.Stop()) << i;
    ASSERT_FALSE(thread.Running());
  }
  // A thousand cycles in under 20 s allows 20 ms per Start and Stop pair on average.
  EXPECT_LT(Clock::now() - start, 20s);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// ---- notification usages ---------------------------------------------------------

TEST(Notifications, UsagesAndTheirMeaning) {
  // The default-constructed notification is the expected result for usage 0x0401, with or without
  // the keyboard flag.
  const DeviceNotification changed{};
  auto key = [](uint8_t index, uint8_t action) {
    return DeviceNotification{Kind::KeyEvent, index, action};
  };
  // Usages 0x05xx and 0x06xx are key events only when keyboard is set, the low byte becoming the
  // key index and the high byte choosing action 1 or 2, so 0x0512 gives key 0x12 with action 1;
  // neighbours such as 0x04FF, 0x0402 and 0x0700 are not recognised.
  struct Case {
    uint16_t usage;
    bool keyboard;
    std::optional<DeviceNotification> expected;
  } cases[] = {
      {0x0401, false, changed},       {0x0401, true, changed},
      {0x0500, true, key(0x00, 1)},   {0x05FF, true, key(0xFF, 1)},
      {0x0600, true, key(0x00, 2)},   {0x06FF, true, key(0xFF, 2)},
      {0x0500, false, std::nullopt},  {0x06FF, false, std::nullopt},
      {0x04FF, true, std::nullopt},   {0x0700, true, std::nullopt},
      {0x0000, true, std::nullopt},   {0x0402, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    EXPECT_EQ(RecogniseNotification(c.usage, c.keyboard), c.expected);
  }
  EXPECT_EQ(SyncRequestDelay(kDeviceMouse), 500ms);
  EXPECT_EQ(SyncRequestDelay(kDeviceMousePad), 500ms);
  EXPECT_EQ(SyncRequestDelay(kDeviceKeyboard), 100ms);
}

// ---- the listener on the virtual bus ------------------------------------------------

// Collects notifications from the listener's thread.
class Inbox {
 public:
  // The handler runs on the listener's thread, so each push happens under the mutex and every
  // waiter is woken after it.
  NotificationListener::Handler Handler() {
    return [this](const DeviceNotification& n) {
      std::lock_guard lock(mutex_);
      received_.push_back(n);
      changed_.notify_all();
    };
  }
  // The predicate form of wait_for returns at once if enough notifications already arrived and
  // rechecks after spurious wakes; false means fewer than count came within the limit.
  bool WaitFor(size_t count, std::chrono::milliseconds limit = 2000ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
  }
  // Returns a copy taken under the lock, so the caller can compare it while the listener keeps
  // appending.
  std::vector<DeviceNotification> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<DeviceNotification> received_;
};

// The consumer-control interface of a plugged device.
std::wstring NotificationPath(const EmulatedDevice& device) {
  // Lists the HID interfaces, keeps those whose node id belongs to this device and that report a
  // collection, and returns the first with usage page 0x0C and usage 0x01; when listing fails or
  // nothing matches, the path is empty.
  std::vector<HidInterfaceInfo> interfaces;
  if (!ListHidInterfaces(interfaces)) return L"";
  const std::vector<std::string> nodes = device.NodeIds();
  for (const HidInterfaceInfo& info : interfaces) {
    if (std::find(nodes.begin(), nodes.end(), info.node.nodeId) == nodes.end() || !info.collection) continue;
    if (info.collection->usagePage == 0x0C && info.collection->usage == 0x01) return info.path;
  }
  return L"";
}

class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Builds a bus with one emulated mouse and one keyboard and installs it as the HID node
    // source, so the interface listings and channel opens below see the emulated devices.
    bus_ = CreateEmulatedBus("mouse,keyboard", error);
    ASSERT_TRUE(bus_) << error;
    SetHidNodeSource(bus_);
    mouse_ = bus_->FindDevice(EmulatedKind::Mouse);
    keyboard_ = bus_->FindDevice(EmulatedKind::Keyboard);
  }
  void TearDown() override {
    // The listener was constructed on channel_, so it is destroyed first, and the node source is
    // cleared only after the channel is closed.
    listener_.reset();
    channel_.Close();
    SetHidNodeSource(nullptr);
  }

  void Listen(const EmulatedDevice& device, bool keyboardPage) {
    // The channel must be open before the listener is built on it; RefusesAClosedChannel shows
    // that Start fails otherwise.
    ASSERT_TRUE(channel_.Open(NotificationPath(device), false));
    listener_ = std::make_unique<NotificationListener>(channel_, keyboardPage, inbox_.Handler());
    ASSERT_TRUE(listener_->Start());
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> mouse_;
  std::shared_ptr<EmulatedDevice> keyboard_;
  DeviceCommandChannel channel_;
  Inbox inbox_;
  std::unique_ptr<NotificationListener> listener_;
};

TEST_F(ListenerTest, MousePageHearsOnlyTheChangedReport) {
  Listen(*mouse_, false);
  // The two key-event usages are not recognised on a mouse page, so only the two 0x0401 reports
  // arrive; the 50 ms after the wait gives any wrongly delivered extras time to show up.
  for (uint16_t usage : {0x0401, 0x0512, 0x0634, 0x0401}) ASSERT_TRUE(mouse_->SendConsumerUsage(usage));
  ASSERT_TRUE(inbox_.WaitFor(2));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(inbox_.Received(), (std::vector<DeviceNotification>{{}, {}}));
}

TEST_F(ListenerTest, KeyboardPageHearsKeyEvents) {
  Listen(*keyboard_, true);
  for (uint16_t usage : {0x0401, 0x0512, 0x0634}) ASSERT_TRUE(keyboard_->SendConsumerUsage(usage));
  ASSERT_TRUE(inbox_.WaitFor(3));
  // On a keyboard page 0x0512 and 0x0634 become key 0x12 with action 1 and key 0x34 with action 2,
  // after the changed report.
  EXPECT_EQ(inbox_.Received(), (std::vector<DeviceNotification>{
                                   {}, {Kind::KeyEvent, 0x12, 1}, {Kind::KeyEvent, 0x34, 2}}));
}

TEST_F(ListenerTest, EndsByItselfWhenTheChannelCloses) {
  Listen(*mouse_, false);
  std::this_thread::sleep_for(20ms);  // blocked in its read by now
  const auto closed = Clock::now();
  // Closing the channel under the blocked read must end the listener by itself, without Stop,
  // within 100 ms.
  channel_.Close();
  EXPECT_TRUE(WaitUntil([&] { return !listener_->Running(); }, 100ms));
  EXPECT_LT(Clock::now() - closed, 100ms);
}

TEST_F(ListenerTest, AFailingReadBacksOff) {
  Listen(*mouse_, false);
  // Unplugged with the channel still open: every read fails at once.
  ASSERT_TRUE(bus_->Unplug(mouse_));
  std::this_thread::sleep_for(300ms);
  // Pauses of 10, 20, 40, 80, 160 ms fill 300 ms; a busy loop would make hundreds.
  EXPECT_GE(listener_->FailedReads(), 2u);
  EXPECT_LE(listener_->FailedReads(), 7u);
  // Failed reads do not end the listener, unlike a closed channel.
  EXPECT_TRUE(listener_->Running());
  const auto asked = Clock::now();
  EXPECT_TRUE(listener_->Stop());
  EXPECT_LT(Clock::now() - asked, 100ms);  // the pause does not delay a stop
}

TEST_F(ListenerTest, StartsAndStopsAThousandTimes) {
  Listen(*mouse_, false);
  // The first run is stopped so the descriptor baseline is taken with the channel open and no
  // listener thread.
  ASSERT_TRUE(listener_->Stop());
  const int descriptors = OpenDescriptorCount();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(listener_->Start()) << i;
    ASSERT_TRUE(listener_->Stop()) << i;
  }
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  // No abort is left over to cut the next run's first read short.
  ASSERT_TRUE(listener_->Start());
  ASSERT_TRUE(mouse_->SendConsumerUsage(kDeviceChangedUsage));
  EXPECT_TRUE(inbox_.WaitFor(1));
  EXPECT_EQ(listener_->FailedReads(), 0u);
}

TEST_F(ListenerTest, RefusesAClosedChannel) {
  // channel_ was never opened in this test, so Start must refuse, while Stop on a listener that
  // never ran still reports success.
  NotificationListener listener(channel_, false, inbox_.Handler());
  EXPECT_FALSE(listener.Start());
  EXPECT_TRUE(listener.Stop());
}

// What a page does with its notification interface: opens the channel and
// starts the listener on arrival; on removal stops the listener and closes.
class PageNotifications : public IDiscoveryTarget {
 public:
  // channel_ is declared before listener_, so it is constructed first and the listener can be
  // built on it in the initialiser list; the handler discards every notification.
  explicit PageNotifications(std::vector<DeviceSlot>& slots)
      : slots_(slots), listener_(channel_, false, [](const DeviceNotification&) {}) {}
  ~PageNotifications() override { Close(); }

  void SlotArrived(int slot) override {
    // slots_ is the same vector Discovery fills, so the index picks the row that just arrived;
    // only the notification role matters here, and the listener starts only if the channel opened.
    if (slots_[size_t(slot)].role != kRoleNotification) return;
    if (channel_.Open(slots_[size_t(slot)].path, false)) listener_.Start();
  }
  void SlotRemoved(int slot) override {
    // A removed notification slot stops the listener before its channel is closed.
    if (slots_[size_t(slot)].role == kRoleNotification) Close();
  }
  void FirstScanDone() override {}

  NotificationListener& Listener() { return listener_; }

 private:
  void Close() {
    listener_.Stop();
    channel_.Close();
  }
  std::vector<DeviceSlot>& slots_;
  DeviceCommandChannel channel_;
  NotificationListener listener_;
};

TEST(ListenerOnTheBus, EndsWithin100msOfAnUnplug) {
  std::string error;
  auto bus = CreateEmulatedBus("mouse", error);
  ASSERT_TRUE(bus) << error;
  SetHidNodeSource(bus);
  {
    // slots is a copy of the built-in table; page is declared before discovery, so discovery is
    // destroyed first and goes away before the page it reports to.
    std::vector<DeviceSlot> slots(InterfaceSlotTable().begin(), InterfaceSlotTable().end());
    PageNotifications page(slots);
    Discovery discovery(slots, page);
    ASSERT_TRUE(discovery.Start());
    ASSERT_TRUE(WaitUntil([&] { return page.Listener().Running(); }, 2000ms));
    const auto unplugged = Clock::now();
    ASSERT_TRUE(bus->Unplug(bus->FindDevice(EmulatedKind::Mouse)));
    EXPECT_TRUE(WaitUntil([&] { return !page.Listener().Running(); }, 1000ms));
    // The time from unplug to the listener ending must be under 100 ms, covering both discovery
    // noticing the removal and the listener stopping.
    EXPECT_LT(Clock::now() - unplugged, 100ms);
    EXPECT_TRUE(discovery.Stop());
  }
  // The source is cleared only after the scope has destroyed discovery and the page.
  SetHidNodeSource(nullptr);
}

}  // namespace
}  // namespace zodez
