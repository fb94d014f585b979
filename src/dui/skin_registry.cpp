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
      // The settings window and one item of its update list.
      {"setwnd.xml",
       {"closebtn", "laterbtn", "device_update_list_info", "Language_combox_info", "device_launch_app",
        "autostart_error_text", "set_in_update_wnd_btn", "update_tishi_layout", "update_fw_and_ap",
        "get_update_tab_layout", "update_OK_btn", "update_status_ring", "update_status_image", "Update_Status_text"}},
      {"XML/CustomControlXML/device_Update_list_item.xml",
       {"check_name_select", "OldRev", "updateRev", "update_status_ing", "update_progress_value", "update_status_ok"}},
      // The profile manager and the recoil panel.
      {"XML/CustomControlXML/DeviceProfile.xml",
       {"DeviceProfileItem", "device_profile_combo", "device_profile_name_edit", "profile_menu_layout",
        "profile_fun_spread_btn", "device_add_btn", "device_sub_btn", "device_copy_btn", "device_import_btn",
        "device_export_btn", "device_reset_btn", "device_profile_edit_save_btn"}},
      // The macro editor and its row menu.
      {"XML/CustomControlXML/MacroControl.xml",
       {"MacroControlItem", "macro_name_list", "macro_action_layout", "macro_action_list", "macro_btn_starredio",
        "macro_btn_stopredio", "macro_check_time", "macro_fixed_time_edit", "macro_name_tab",
        "macro_tab_macroaction_edit", "macro_tab_macrodelay_edit", "zodez_x_left_edit", "zodez_x_right_edit",
        "zodez_y_up_edit", "zodez_y_down_edit", "macro_btn_up", "macro_btn_down", "macro_btn_uptop",
        "macro_btn_downbottom", "macro_btn_delete", "macro_btn_deleteall", "macro_inset_moveleftkey_btn",
        "macro_inset_moverightkey_btn", "macro_inset_moveupkey_btn", "macro_inset_movedownkey_btn",
        "macro_btn_name_add", "macro_btn_name_sub", "macro_btn_name_edit", "macro_edit_macroname", "macro_btn_save",
        "macro_btn_cancel", "macro_btn_import", "macro_btn_export", "macro_capture_status"}},
      {"XML/Menus/macro_action_menu.xml",
       {"redio_previous_record_time", "redio_previous_constant_time", "redio_previous_ignore_time",
        "redio_later_record_time", "redio_later_constant_time", "redio_later_ignore_time", "macro_action_edit",
        "left_click", "left_down", "left_up", "right_click", "middle_click", "forward_click", "back_click"}},
      {"XML/CustomControlXML/ShootControl.xml",
       {"ShootControlItem", "shoot_gun_op_0", "shoot_gun_op_1", "shoot_gun_op_2", "shoot_gun_op_3",
        "shoot_image_display_switch", "bullet_edit_layout", "bullet_select_index", "bullet_selected_prev",
        "bullet_selected_next", "bullet_x_check", "bullet_y_check", "bullet_x_eidt", "bullet_y_eidt",
        "bullet_delay_eidt", "shootdate_reset_btn", "bullet_op_0", "bullet_op_29"}},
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
      "MacroControl",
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
