// The desktop pointer settings on Linux: GSettings through GIO where the
// GNOME peripherals schema is installed, the X server's pointer control
// otherwise. Neither has a wheel line count, so it is never offered.
#include <X11/Xlib.h>
#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/system_pointer_settings.h"

namespace zodez {
namespace {

constexpr char kMouseSchema[] = "org.gnome.desktop.peripherals.mouse";
constexpr char kSpeedKey[] = "speed";
constexpr char kAccelKey[] = "accel-profile";
constexpr char kDoubleClickKey[] = "double-click";
constexpr int kSpeedMin = 1;
constexpr int kSpeedMax = 20;
constexpr int kSpeedMiddle = 10;

// The schema when it is installed (never aborts on a missing one).
GSettingsSchema* LookUpMouseSchema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  return g_settings_schema_source_lookup(source, kMouseSchema, TRUE);
}

class GSettingsPointerSettings : public ISystemPointerSettings {
 public:
  explicit GSettingsPointerSettings(GSettingsSchema* schema) : schema_(schema) {
    available_.speed = g_settings_schema_has_key(schema_, kSpeedKey);
    available_.precision = g_settings_schema_has_key(schema_, kAccelKey);
    available_.doubleClick = g_settings_schema_has_key(schema_, kDoubleClickKey);
  }
  ~GSettingsPointerSettings() override { g_settings_schema_unref(schema_); }
  GSettingsPointerSettings(const GSettingsPointerSettings&) = delete;
  GSettingsPointerSettings& operator=(const GSettingsPointerSettings&) = delete;

  PointerAvailability Available() const override { return available_; }

  PointerValues Read() const override {
    GSettings* settings = Open();
    PointerValues values;
    if (available_.speed) values.speed = SpeedOfDesktop(g_settings_get_double(settings, kSpeedKey));
    if (available_.precision) {
      gchar* profile = g_settings_get_string(settings, kAccelKey);
      const std::string_view name = profile != nullptr ? profile : "";
      // "default" leaves it to the input driver: not a value we can report.
      if (name == "adaptive") values.precision = true;
      if (name == "flat") values.precision = false;
      g_free(profile);
    }
    if (available_.doubleClick) {
      const gint ms = g_settings_get_int(settings, kDoubleClickKey);
      if (ms > 0) values.doubleClickMs = static_cast<unsigned>(ms);
    }
    g_object_unref(settings);
    return values;
  }

  bool Apply(const PointerValues& values) override {
    GSettings* settings = Open();
    bool applied = true;
    if (available_.speed && values.speed)
      applied &= g_settings_set_double(settings, kSpeedKey, DesktopSpeedOf(*values.speed)) != FALSE;
    if (available_.precision && values.precision)
      applied &= g_settings_set_string(settings, kAccelKey, *values.precision ? "adaptive" : "flat") != FALSE;
    if (available_.doubleClick && values.doubleClickMs) {
      const auto ms = static_cast<gint>(std::min<unsigned>(*values.doubleClickMs, G_MAXINT));
      applied &= g_settings_set_int(settings, kDoubleClickKey, ms) != FALSE;
    }
    g_settings_sync();  // written before the worker reports it
    g_object_unref(settings);
    return applied;
  }

 private:
  // A GSettings object per call: the service is used from the UI thread
  // (reads) and the apply worker, and GSettings objects are not shared
  // between threads.
  GSettings* Open() const { return g_settings_new_full(schema_, nullptr, nullptr); }

  GSettingsSchema* schema_;
  PointerAvailability available_;
};

// The X server's core pointer acceleration: precision on is an
// acceleration of (speed + 10) / 10 past a threshold of 4 pixels (speed 10
// is the server's default 2/1); precision off is no acceleration, where the
// speed cannot be told.
class X11PointerSettings : public ISystemPointerSettings {
 public:
  static constexpr int kThreshold = 4;

  explicit X11PointerSettings(Display* display) : display_(display) {}
  ~X11PointerSettings() override { XCloseDisplay(display_); }
  X11PointerSettings(const X11PointerSettings&) = delete;
  X11PointerSettings& operator=(const X11PointerSettings&) = delete;

  PointerAvailability Available() const override { return {true, true, false, false}; }

  PointerValues Read() const override {
    int numerator = 0, denominator = 0, threshold = 0;
    XGetPointerControl(display_, &numerator, &denominator, &threshold);
    PointerValues values;
    if (denominator <= 0) return values;
    values.precision = numerator != denominator;
    if (*values.precision) {
      const long speed = std::lround(10.0 * numerator / denominator) - kSpeedMiddle;
      values.speed = static_cast<int>(std::clamp<long>(speed, kSpeedMin, kSpeedMax));
    }
    return values;
  }

  bool Apply(const PointerValues& values) override {
    if (!values.speed && !values.precision) return true;
    const PointerValues now = Read();
    const bool precision = values.precision.value_or(now.precision.value_or(true));
    const int speed = std::clamp(values.speed.value_or(now.speed.value_or(kSpeedMiddle)), kSpeedMin, kSpeedMax);
    if (precision)
      XChangePointerControl(display_, True, True, speed + kSpeedMiddle, 10, kThreshold);
    else
      XChangePointerControl(display_, True, True, 1, 1, kThreshold);
    XSync(display_, False);
    return true;
  }

 private:
  Display* display_;
};

class NoPointerSettings : public ISystemPointerSettings {
 public:
  PointerAvailability Available() const override { return {}; }
  PointerValues Read() const override { return {}; }
  bool Apply(const PointerValues&) override { return true; }
};

}  // namespace

double DesktopSpeedOf(int speed) {
  return (std::clamp(speed, kSpeedMin, kSpeedMax) - kSpeedMiddle) / 10.0;
}

int SpeedOfDesktop(double desktopSpeed) {
  if (!std::isfinite(desktopSpeed)) return kSpeedMiddle;
  const long speed = std::lround(std::clamp(desktopSpeed, -1.0, 1.0) * 10.0) + kSpeedMiddle;
  return static_cast<int>(std::clamp<long>(speed, kSpeedMin, kSpeedMax));
}

std::unique_ptr<ISystemPointerSettings> CreateGSettingsPointerSettings() {
  GSettingsSchema* schema = LookUpMouseSchema();
  if (schema == nullptr) return nullptr;
  return std::make_unique<GSettingsPointerSettings>(schema);
}

std::unique_ptr<ISystemPointerSettings> CreateX11PointerSettings() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  return std::make_unique<X11PointerSettings>(display);
}

std::unique_ptr<ISystemPointerSettings> CreateSystemPointerSettings() {
  if (auto gsettings = CreateGSettingsPointerSettings()) return gsettings;
  if (auto x11 = CreateX11PointerSettings()) return x11;
  return std::make_unique<NoPointerSettings>();
}

}  // namespace zodez
