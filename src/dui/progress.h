#pragma once
// Value controls: CProgressUI shows a value between a minimum and a maximum
// as a filled part ("forecolor" and/or "foreimage"); CSliderUI adds a thumb
// the user drags: "movevaluechanged" while dragging, "valuechanged" when the
// button is released (or the wheel or an arrow key moves it).

#include "dui/label.h"

namespace zodez {

class CProgressUI : public CLabelUI {
 public:
  CDuiString GetClass() const override { return "Progress"; }
  int GetMinValue() const { return m_nMin; }
  int GetMaxValue() const { return m_nMax; }
  int GetValue() const { return m_nValue; }
  void SetMinValue(int min);
  void SetMaxValue(int max);
  // Keeps VALUE inside [min, max].
  void SetValue(int value);
  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool on);
  void SetForeImage(const CDuiString& image);
  void SetAttribute(const QString& name, const QString& value) override;
  void PaintStatusImage(QPainter& painter) override;

 protected:
  // The part of the control the value fills.
  RECT FilledRect() const;
  // The value's position along the control between 0 and 1.
  double Fraction() const;

 private:
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  bool m_bHorizontal = true;
  CDuiString m_sForeImage;
  DWORD m_dwForeColor = 0;
};

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  CDuiString GetClass() const override { return "Slider"; }
  bool IsTabStop() const override { return true; }
  int GetChangeStep() const { return m_nStep; }
  void SetChangeStep(int step) { m_nStep = step > 0 ? step : 1; }
  SIZE GetThumbSize() const { return m_szThumb; }
  void SetThumbSize(SIZE size);
  RECT GetThumbRect() const;
  bool IsDragging() const { return m_bDragging; }
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;

 private:
  int ValueAt(POINT pt) const;
  void MoveTo(int value, const char* notification);

  SIZE m_szThumb{10, 10};
  int m_nStep = 1;
  bool m_bDragging = false;
  DWORD m_dwThumbColor = 0xFFD0D0D0;
  CDuiString m_sThumbImage, m_sThumbHotImage, m_sThumbPushedImage;
};

}  // namespace zodez
