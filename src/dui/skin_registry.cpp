#include "dui/skin_registry.h"

namespace zodez {

const std::vector<RequiredLayoutNames>& RequiredNames() {
  static const std::vector<RequiredLayoutNames> names = {
      // The control gallery: the UI layer's own tests drive these by name.
      {"gallery.xml",
       {"gallery_title", "minbtn", "closebtn", "gallery_button", "gallery_disabled_button", "gallery_option_a",
        "gallery_option_b", "gallery_option_c", "gallery_check", "gallery_slider", "gallery_progress",
        "gallery_edit", "gallery_number_edit", "gallery_combo", "gallery_list", "gallery_tabs", "gallery_tab_0",
        "gallery_tab_1", "gallery_tab_2", "gallery_text", "gallery_html", "gallery_palette", "gallery_busy", "gallery_rich_edit"}},
      // The main window: caption and frame buttons, the device selector and
      // page places, the no-device panel; and the tray icon's menu.
      {"XML_MAIN",
       {"root", "closebtn", "maxbtn", "restorebtn", "minbtn", "skinbtn", "gamemodebtn", "cloudbtn", "smarteyesbtn",
        "setbtn", "control_light_status", "setting_progress", "nodevice_ok_btn", "No_device_Link",
        "device_select_layout", "device_switch", "device_power_switch"}},
      {"menu.xml", {"show", "hide", "exit"}},
      // The device pages: their function tabs (the hot-spots are found by class).
      {"XML/DeviceXml/mousedevice1.xml", {"device_function_switch", "device_key_function_switch"}},
      {"XML/DeviceXml/mousepaddevice.xml", {"device_function_switch", "device_key_function_switch"}},
      {"XML/DeviceXml/re6533device.xml", {"device_function_switch", "device_key_function_switch"}},
      {"XML/DeviceXml/keyboarddevice.xml", {"device_function_switch", "device_key_function_switch"}},
      {"XML/DeviceXml/keyboarddevice1.xml", {"device_function_switch", "device_key_function_switch"}},
      // The device selector's entries and the power panel.
      {"common/device_ico/8161/DeviceOption.xml", {"device_select", "synchro_device_select", "device_select_name"}},
      {"common/device_ico/8150/DeviceOption.xml", {"device_select", "synchro_device_select", "device_select_name"}},
      {"common/device_ico/8250/DeviceOption.xml", {"device_select", "synchro_device_select", "device_select_name"}},
      {"XML/CustomControlXML/DeviceOption.xml", {"device_select", "synchro_device_select", "device_select_name"}},
      {"XML/CustomControlXML/MpDevicePower.xml",
       {"device_power_Layout", "device_power_value", "device_wuxian_logo", "device_Power_progress",
        "device_power_status", "device_phone_type"}},
      // The message box and the background picker.
      {"XML_MSG", {"MessageTitle", "MessageText", "confirm_btn", "cancel_btn", "closebtn"}},
      {"skin.xml",
       {"skin_tab", "skin_image", "skin_color", "skin_image_btn", "skin_color_btn", "skin_reset", "skin_Custom"}},
  };
  return names;
}

const QStringList& ProgramControlClasses() {
  static const QStringList classes = {
      "CircleProgress",   "SelectPanel",          "DeviceKeyButton",   "HandImgButton",
      "HandImgSelectButton", "RedioMacroButton", "ComboEditContainerElement", "HalvorenZodezPadDevice",
      "HalvorenRE6533Device", "HalvorenZodezDevice", "HalvorenKeyboardDevice", "DeviceProfile",
      "LightControl",     "MagicControl",         "Voice6533Control",  "KeySetControl",
      "ShootControl",     "ChartView",            "Wnd",                "DeviceOption",
      "MpDevicePower",
  };
  return classes;
}

const QHash<QString, QString>& CompositeLayouts() {
  static const QHash<QString, QString> layouts = {
      {"DeviceProfileUI", "XML/CustomControlXML/DeviceProfile.xml"},
      {"LightSetControlUI", "XML/CustomControlXML/LightControl.xml"},
      {"Voice6533SetControlUI", "XML/CustomControlXML/Voice6533Control.xml"},
      {"MagicSetControlUI", "XML/CustomControlXML/MagicControl.xml"},
      {"KeySetControlUI", "XML/CustomControlXML/KeySetControl.xml"},
      {"MacroSetControlUI", "XML/CustomControlXML/MacroControl.xml"},
      {"ShootKeySetControlUI", "XML/CustomControlXML/ShootControl.xml"},
  };
  return layouts;
}

const QStringList& RepeatableNames() {
  // The background picker offers several pictures and colours.
  static const QStringList names = {"skin_image_btn", "skin_color_btn"};
  return names;
}

}  // namespace zodez
