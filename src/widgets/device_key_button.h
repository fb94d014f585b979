#pragma once
// CDeviceKeyButtonUI: a key or light hot-spot on a device picture. Over the
// button's own look it draws, in order: the light image tinted with the
// colour the page hands over (not while the mouse is over the button, so
// the hot look stays readable), then the key unset image and the key set
// image according to the page's marks. Double-clicking sends "dbclick".

#include <cstdint>

#include "dui/label.h"

namespace zodez {

class CDeviceKeyButtonUI : public CButtonUI {
 public:
  CDuiString GetClass() const override { return "DeviceKeyButton"; }

  // Stored only: the page's lighting tick repaints.
  void SetTint(DWORD value, DWORD strength, std::uint8_t mark);
  DWORD GetTintValue() const { return m_dwTintValue; }
  DWORD GetStrength() const { return m_dwStrength; }
  std::uint8_t GetTintMark() const { return m_bTintMark; }

  // 0 draws the key set image (the page's selected key).
  void SetKeyImageHidden(int hidden);
  int IsKeyImageHidden() const { return m_nKeyImageHidden; }
  // 1 also draws the key unset image.
  void SetUnsetShown(int shown);
  int IsUnsetShown() const { return m_nUnsetShown; }
  // 1 draws the key unset image alone.
  void SetUnsetMark(int mark);
  int GetUnsetMark() const { return m_nUnsetMark; }

  // Rubber-band selection state kept for the enclosing panel.
  void SetSelected(int selected) { m_nSelected = selected; }
  int IsSelected() const { return m_nSelected; }

  const CDuiString& GetLightImage() const { return m_sLightImage; }
  const CDuiString& GetKeySetImage() const { return m_sKeySetImage; }
  const CDuiString& GetKeyUnsetImage() const { return m_sKeyUnsetImage; }

  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;

 private:
  bool IsMouseOver() const;

  CDuiString m_sLightImage;
  CDuiString m_sKeySetImage;
  CDuiString m_sKeyUnsetImage;
  std::uint8_t m_bTintMark = 0;
  DWORD m_dwTintValue = 255;
  DWORD m_dwStrength = 200;
  int m_nSelected = 0;
  int m_nKeyImageHidden = 1;
  int m_nUnsetShown = 0;
  int m_nUnsetMark = 0;
};

}  // namespace zodez
