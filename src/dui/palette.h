#pragma once
// CColorPaletteUI: picks a colour. The upper part is a field of hues
// (left to right) and saturations (top to bottom) at the chosen
// brightness; the strip below it sets the brightness. Pressing or
// dragging in either sends "colorchanged" with wParam = the colour as
// 0xAARRGGBB (alpha always 0xFF).
//
// CBusyUI: a spinning arc while running and shown; it animates with a
// paint-manager timer that exists only while it spins.

#include "dui/control.h"

namespace zodez {

class CColorPaletteUI : public CControlUI {
 public:
  CDuiString GetClass() const override { return "ColorPalette"; }
  DWORD GetSelectColor() const;
  // Shows COLOUR (its hue, saturation and brightness); no notification.
  void SetSelectColor(DWORD argb);
  int GetBarHeight() const { return m_nBarHeight; }
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;

 private:
  RECT FieldRect() const;
  RECT BarRect() const;
  void PickAt(POINT pt);

  int m_nBarHeight = 12;
  float m_hue = 0.0f;         // 0..1
  float m_saturation = 1.0f;  // 0..1
  float m_value = 1.0f;       // 0..1
  enum class Drag { None, Field, Bar } m_drag = Drag::None;
};

class CBusyUI : public CControlUI {
 public:
  ~CBusyUI() override;
  CDuiString GetClass() const override { return "Busy"; }
  bool IsRunning() const { return m_bRunning; }
  void Start();
  void Stop();
  void SetVisible(bool visible = true) override;
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;
  int GetAngle() const { return m_nAngle; }

 private:
  static constexpr UINT kTimerId = 0xB051;
  void UpdateTimer();
  bool m_bRunning = false;
  bool m_bTimer = false;
  int m_nAngle = 0;
  DWORD m_dwArcColor = 0xFF3A7BD5;
};

}  // namespace zodez
