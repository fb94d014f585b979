#pragma once
// CCircleProgressUI: a progress display drawn as a ring. The background is
// a full disc in the background colour; the value is a pie in the fore
// colour starting at the bottom and turning clockwise, covered by an opaque
// white disc inset by 10 units, which leaves a ring.

#include "dui/progress.h"

namespace zodez {

class CCircleProgressUI : public CProgressUI {
 public:
  CDuiString GetClass() const override { return "CircleProgress"; }
  DWORD GetForeColor() const { return m_dwForeColor; }
  // The pie's sweep in degrees: (value - minimum) / (maximum - minimum) of a
  // full turn; 0 when the range is empty.
  double SweepDegrees() const;

  void SetAttribute(const QString& name, const QString& value) override;
  void PaintBkColor(QPainter& painter) override;
  void PaintStatusImage(QPainter& painter) override;

 private:
  DWORD m_dwForeColor = 0;
};

}  // namespace zodez
