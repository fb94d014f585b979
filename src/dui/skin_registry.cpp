/*
 * Holds the fixed tables that the skin checker holds a skin to: required control names per layout,
 * classes that only the program creates, composite tags with the layouts they stand for, and names
 * allowed to repeat. Each table is a function-local static, built on the first call and returned
 * by const reference. Callers therefore share one copy, and under C++11 rules the first call
 * initialises it safely. SkinBuildCallback reads the class and composite tables during every
 * build. SkinChecker reads RequiredNames after all layouts have been checked, and RepeatableNames
 * when it counts duplicate names.
 */
#include "dui/skin_registry.h"

namespace zodez {

// Each row's layout goes through the resource manager's XML path lookup, so it may be a
// skin-relative file or an index name. Every listed name must be found by FindControl in the built
// tree, and each miss is one issue. A name listed under several layouts, such as closebtn, is
// checked separately in each one. Matching is on whole names, so indexed rows such as DPI_slider_0
// to DPI_slider_5 or polling_rate_option_0 to _4 are spelled out one by one. For the bullet
// options only bullet_op_0 and bullet_op_29 are looked up.
const std::vector<RequiredLayoutNames>& RequiredNames() {
  // If a row's layout file is missing, that gives one "required" issue and its names are not
  // checked. If the file exists but builds nothing, the row is skipped silently, and CheckLayout
  // reports the cause.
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
      // The mouse page's controls (pages/zodez_device*.cpp).
      {"XML/DeviceXml/mousedevice1.xml",
       {"device_function_switch",
        "device_key_function_switch",
        "DPI_layout_0",
        "DPI_enable_check_0",
        "DPI_rank_check_0",
        "DPI_slider_0",
        "DPI_edit_0",
        "DPI_layout_1",
        "DPI_enable_check_1",
        "DPI_rank_check_1",
        "DPI_slider_1",
        "DPI_edit_1",
        "DPI_layout_2",
        "DPI_enable_check_2",
        "DPI_rank_check_2",
        "DPI_slider_2",
        "DPI_edit_2",
        "DPI_layout_3",
        "DPI_enable_check_3",
        "DPI_rank_check_3",
        "DPI_slider_3",
        "DPI_edit_3",
        "DPI_layout_4",
        "DPI_enable_check_4",
        "DPI_rank_check_4",
        "DPI_slider_4",
        "DPI_edit_4",
        "DPI_layout_5",
        "DPI_enable_check_5",
        "DPI_rank_check_5",
        "DPI_slider_5",
        "DPI_edit_5",
        "polling_rate_option_0",
        "polling_rate_option_1",
        "polling_rate_option_2",
        "polling_rate_option_3",
        "polling_rate_option_4",
        "Height_rate_option_0",
        "Height_rate_option_1",
        "height_click_slider",
        "pointer_speed_slider",
        "pointer_precision_check",
        "scroll_speed_slider",
        "scrolls_page_check",
        "double_click_slider",
        "device_setkeyinfo_list",
        "device_tishi_info",
        "device_write_state",
        "device_reapply_btn",
        "default_btn"}},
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
      // The key assignment panel.
      {"XML/CustomControlXML/KeySetControl.xml",
       {"KeySetControlItem", "keyset_layout", "msinput_layout", "keyset_function_combo", "function_switch_tablayout",
        "key_butt_keydefalut", "key_butt_keysave", "key_butt_keycancel", "key_butt_prosave", "key_butt_clear",
        "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mouseswing_num_edit",
        "keyset_mouseswing_delay_edit", "keyset_mouseswing_speed_edit", "keyset_mousewheel_combo",
        "keyset_mousewheel_num_edit", "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit",
        "keyset_mousedpi_combo", "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit",
        "keyset_keyboard_text_edit", "key_ComBox_check_0", "key_ComBox_check_1", "key_ComBox_check_2",
        "key_ComBox_check_3", "key_ComBox_check_4", "keyset_media_combo", "keyset_system_combo",
        "keyset_macro_combo", "keyset_macro_over_combo", "keyset_macro_cycle_layout", "keyset_macro_cycle_edit",
        "keyset_gunkey_combo", "keyset_combokey_combo"}},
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
      // The lighting panel of every device page.
      {"XML/CustomControlXML/LightControl.xml",
       {"LightControlItem", "light_combo_modeSelect", "light_combo_custommodeSelect", "deng_light_slider",
        "deng_speed_slider", "deng_Color_Pallet", "deng_colordp_btn", "color_option_0", "deng_edit_R", "deng_edit_G",
        "deng_edit_B", "deng_7color_check", "deng_FXL_check", "deng_FXR_check", "deng_same_mode",
        "lighteffect_layout", "deng_color_layout", "colorpallet_layout", "deng_light_layout", "deng_speed_layout",
        "deng_fx_layout", "lightcustom_layout", "deng_on_or_off", "custom_bright_color_btn", "custom_off_color_btn"}},
  };
  // The vector is built once, so a change to a row affects every later check in the process.
  return names;
}

// A tag in this list makes CreateControl return a placeholder container that carries the tag as
// its class. The layout can then be built, and its children, names and attributes checked, without
// the program's control code. Lookup is an exact, case-sensitive match. A tag in neither this list
// nor CompositeLayouts gets null from the callback.
const QStringList& ProgramControlClasses() {
  // Order does not matter, because contains searches the whole list.
  static const QStringList classes = {
      "CircleProgress",   "SelectPanel",          "DeviceKeyButton",   "HandImgButton",
      "HandImgSelectButton", "RedioMacroButton", "ComboEditContainerElement", "HalvorenZodezPadDevice",
      "HalvorenRE6533Device", "HalvorenZodezDevice", "HalvorenKeyboardDevice", "DeviceProfile",
      "LightControl",     "MagicControl",         "Voice6533Control",  "KeySetControl",
      "ShootControl",     "ChartView",            "Wnd",                "DeviceOption",
      "MpDevicePower",
      "LightPalette",
      "MacroControl",
  };
  return classes;
}

// Maps a tag to the layout that CreateControl builds in its place. Composites are tried before
// placeholders, so a tag in both tables builds its layout unless that build fails or the depth
// limit is reached. Several of these layouts also have their own rows in RequiredNames, so their
// names are checked when those files are built directly.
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
  // Looked up with constFind on each CreateControl call, so this returns the same static hash each
  // time.
  return layouts;
}

// A name listed here may appear any number of times in one layout without an issue. Every other
// name that is used more than once in a layout is reported together with its count.
const QStringList& RepeatableNames() {
  // The background picker offers several pictures and colours.
  static const QStringList names = {"skin_image_btn", "skin_color_btn"};
  // Matching is exact and case-sensitive, as with the other tables.
  return names;
}

}  // namespace zodez
