#pragma once
// CUpdateInfoListItemUI: one product of the settings window's update list.
// Its parts come from "XML/CustomControlXML/device_Update_list_item.xml":
// the check box "check_name_select" (which shows the title), the local and
// server versions "OldRev" and "updateRev", the busy mark
// "update_status_ing" with its percentage "update_progress_value", and the
// done mark "update_status_ok". The status decides which marks show and the
// title's colours; while the mouse is over an enabled, unticked item it is
// framed in the list's hot colour.

#include "dui/list.h"

namespace zodez {

class CUpdateInfoListItemUI : public CListContainerElementUI {
 public:
  static constexpr const char* kLayout = "XML/CustomControlXML/device_Update_list_item.xml";

  CUpdateInfoListItemUI();
  CDuiString GetClass() const override { return "UpdateInfoListItemUI"; }

  // Builds the parts from the layout; false when it could not be read. An
  // item made by a layout (<UpdateInfoListItem/>) builds them when it joins
  // its window.
  bool BuildFromLayout();
  void DoInit() override;

  void SetTitle(const CDuiString& title);
  CDuiString GetTitle() const;
  void SetLocalVersionText(const CDuiString& text);
  void SetServerVersionText(const CDuiString& text);
  CDuiString GetServerVersionText() const;
  // Same status again: nothing. Otherwise shows the marks of STATUS, sets
  // the title colours and enables the check box.
  void SetStatus(int status);
  int GetStatus() const { return m_status; }
  // Percentage shown beside the busy mark.
  void SetProgress(int percent);
  bool IsChecked() const;
  // With NOTIFY the tick raises "selectchanged" like a click.
  void SetChecked(bool checked, bool notify = true);
  void SetEnabled(bool enabled = true) override;
  void SetTitleTextColor(DWORD argb);
  void SetTitleSelectedTextColor(DWORD argb);
  void SetTitleDisabledTextColor(DWORD argb);
  // A right click sends "menu" when this is on.
  void SetContextMenuUsed(bool used) { m_contextMenu = used; }

  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(QPainter& painter) override;
  void PaintBorder(QPainter& painter) override;

 private:
  CControlUI* Part(const char* name) const;
  // The mouse is over the item or one of its parts.
  bool MouseOver() const;
  CCheckBoxUI* CheckBox() const;

  bool m_built = false;
  int m_status = -1;
  bool m_contextMenu = false;
  CCheckBoxUI* m_check = nullptr;
  CControlUI* m_oldRev = nullptr;
  CControlUI* m_newRev = nullptr;
  CControlUI* m_busy = nullptr;
  CControlUI* m_progress = nullptr;
  CControlUI* m_done = nullptr;
};

}  // namespace zodez
