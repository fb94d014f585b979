// The desktop key repeat on Linux: GSettings through GIO where the GNOME
// peripherals schema is installed, the X server's XKB auto-repeat where a
// display answers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/key_repeat.h"

namespace zodez {
namespace {

constexpr char kKeyboardSchema[] = "org.gnome.desktop.peripherals.keyboard";
constexpr char kDelayKey[] = "delay";
constexpr char kIntervalKey[] = "repeat-interval";
// One delay step is 250 ms: delay step d maps to (d + 1) x 250, and DelayStepOf reverses this by
// rounding to whole units.
constexpr unsigned kDelayUnitMs = 250;
// Interval in ms for each rate step, indexed 0-3. RateStepOf picks the entry nearest to an
// interval read back from the desktop.
constexpr std::array<unsigned, kKeyRepeatSteps> kIntervalMs{115, 63, 44, 33};

// Keeps any caller step, whether negative or too large, inside 0-3 so it can index kIntervalMs.
int ClampStep(int step) { return std::clamp(step, 0, kKeyRepeatSteps - 1); }

class GSettingsKeyRepeat : public IKeyRepeatService {
 public:
  // Takes over the schema reference from CreateGSettingsKeyRepeat and drops it in the destructor;
  // copying is deleted so the reference is dropped only once.
  explicit GSettingsKeyRepeat(GSettingsSchema* schema) : schema_(schema) {}
  ~GSettingsKeyRepeat() override { g_settings_schema_unref(schema_); }
  GSettingsKeyRepeat(const GSettingsKeyRepeat&) = delete;
  GSettingsKeyRepeat& operator=(const GSettingsKeyRepeat&) = delete;

  std::optional<KeyRepeatTiming> Read() const override {
    GSettings* settings = Open();
    const KeyRepeatTiming timing{g_settings_get_uint(settings, kDelayKey), g_settings_get_uint(settings, kIntervalKey)};
    g_object_unref(settings);
    // A zero delay or interval counts as unreadable, so the caller keeps the profile's timing.
    if (timing.delayMs == 0 || timing.intervalMs == 0) return std::nullopt;
    return timing;
  }

  bool Apply(const KeyRepeatTiming& timing) override {
    GSettings* settings = Open();
    bool applied = g_settings_set_uint(settings, kDelayKey, timing.delayMs) != FALSE;
    // The second key is written even when the first write failed; the result is true only if both
    // succeed.
    applied &= g_settings_set_uint(settings, kIntervalKey, timing.intervalMs) != FALSE;
    // Flushes pending writes to the settings backend before the object is released, so the change
    // persists.
    g_settings_sync();
    g_object_unref(settings);
    return applied;
  }

  std::string Where() const override { return "GSettings"; }

 private:
  // One GSettings object per call: callers may use the service from
  // different threads, and GSettings objects are not shared between them.
  GSettings* Open() const { return g_settings_new_full(schema_, nullptr, nullptr); }
  GSettingsSchema* schema_;
};

class X11KeyRepeat : public IKeyRepeatService {
 public:
  explicit X11KeyRepeat(Display* display) : display_(display) {}
  // Owns the display opened by XkbOpenDisplay and closes it on destruction.
  ~X11KeyRepeat() override { XCloseDisplay(display_); }
  X11KeyRepeat(const X11KeyRepeat&) = delete;
  X11KeyRepeat& operator=(const X11KeyRepeat&) = delete;

  std::optional<KeyRepeatTiming> Read() const override {
    unsigned delay = 0, interval = 0;
    // A failed query, or a zero in either value, gives none.
    if (!XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay, &interval) || delay == 0 || interval == 0)
      return std::nullopt;
    return KeyRepeatTiming{delay, interval};
  }

  bool Apply(const KeyRepeatTiming& timing) override {
    const bool applied = XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, timing.delayMs, timing.intervalMs) != False;
    // Waits for the server to process the request, so the new rate holds when Apply returns.
    XSync(display_, False);
    return applied;
  }

  std::string Where() const override { return "X11"; }

 private:
  Display* display_;
};

// Applies to every backend it holds; reads from the first that answers.
class CombinedKeyRepeat : public IKeyRepeatService {
 public:
  void Add(std::unique_ptr<IKeyRepeatService> backend) {
    // Factories return null when their backend is absent; those are dropped, so an empty combined
    // service reads none, applies nothing and reports "nowhere".
    if (backend) backends_.push_back(std::move(backend));
  }
  std::optional<KeyRepeatTiming> Read() const override {
    // CreateKeyRepeatService adds GSettings first, so its value wins when both backends answer.
    for (const auto& backend : backends_)
      if (auto timing = backend->Read()) return timing;
    return std::nullopt;
  }
  bool Apply(const KeyRepeatTiming& timing) override {
    bool applied = false;
    // Every backend is tried even after one succeeds; the result is true if any of them applied.
    for (const auto& backend : backends_) applied |= backend->Apply(timing);
    return applied;
  }
  std::string Where() const override {
    std::string where;
    for (const auto& backend : backends_) where += (where.empty() ? "" : " and ") + backend->Where();
    return where.empty() ? "nowhere" : where;
  }

 private:
  std::vector<std::unique_ptr<IKeyRepeatService>> backends_;
};

}  // namespace

// Example: steps (2, 1) give delay (2 + 1) x 250 = 750 ms and interval kIntervalMs[1] = 63 ms;
// out-of-range steps are clamped first.
KeyRepeatTiming KeyRepeatTimingOf(int delayStep, int rateStep) {
  return {static_cast<unsigned>(ClampStep(delayStep) + 1) * kDelayUnitMs,
          kIntervalMs[static_cast<std::size_t>(ClampStep(rateStep))]};
}

// Caps the delay at 10000 so the sum stays small, then rounds to the nearest unit and subtracts
// one: 600 gives (600 + 125) / 250 - 1 = 1 (500 ms), and 100 gives -1, which clamps to 0.
int DelayStepOf(unsigned delayMs) {
  // Nearest of 250, 500, 750, 1000.
  const long step = (static_cast<long>(std::min(delayMs, 10000u)) + kDelayUnitMs / 2) / kDelayUnitMs - 1;
  return ClampStep(static_cast<int>(step));
}

// Linear search for the closest table entry; ties keep the lower step because only a strictly
// smaller distance replaces best. Example: 50 ms is 65, 13, 6 and 17 away from the four entries,
// giving step 2.
int RateStepOf(unsigned intervalMs) {
  int best = 0;
  for (int step = 1; step < kKeyRepeatSteps; ++step) {
    const auto distance = [&](int s) {
      const long d = static_cast<long>(intervalMs) - static_cast<long>(kIntervalMs[static_cast<std::size_t>(s)]);
      return d < 0 ? -d : d;
    };
    if (distance(step) < distance(best)) best = step;
  }
  return best;
}

// Example: step 3 stores 3 x 8 + 7 = 31.
uint16_t RepeatOfRateStep(int rateStep) { return static_cast<uint16_t>(ClampStep(rateStep) * 8 + 7); }

// Inverse of RepeatOfRateStep: 15 / 8 = 1 and 31 / 8 = 3. Larger stored values clamp to 3, and the
// 255 cap keeps the int cast in range.
int RateStepOfRepeat(unsigned repeat) { return ClampStep(static_cast<int>(std::min(repeat, 255u) / 8)); }

std::unique_ptr<IKeyRepeatService> CreateGSettingsKeyRepeat() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  // A recursive lookup, so parent schema sources are searched as well. The returned reference is
  // released if a key is missing and otherwise handed to the service.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kKeyboardSchema, TRUE);
  if (schema == nullptr) return nullptr;
  if (!g_settings_schema_has_key(schema, kDelayKey) || !g_settings_schema_has_key(schema, kIntervalKey)) {
    g_settings_schema_unref(schema);
    return nullptr;
  }
  return std::make_unique<GSettingsKeyRepeat>(schema);
}

std::unique_ptr<IKeyRepeatService> CreateX11KeyRepeat() {
  const char* name = std::getenv("DISPLAY");
  // No connection is tried without a non-empty DISPLAY. XkbOpenDisplay with a null name then opens
  // that display and checks the XKB version, and returns null on failure.
  if (name == nullptr || *name == '\0') return nullptr;
  int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
  Display* display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
  if (display == nullptr) return nullptr;
  return std::make_unique<X11KeyRepeat>(display);
}

// Always returns a service, even one with no backends.
std::unique_ptr<IKeyRepeatService> CreateKeyRepeatService() {
  auto combined = std::make_unique<CombinedKeyRepeat>();
  combined->Add(CreateGSettingsKeyRepeat());
  combined->Add(CreateX11KeyRepeat());
  return combined;
}

}  // namespace zodez
