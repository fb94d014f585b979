#pragma once
// CChartViewUI: a pie or bar chart of labelled values. The pie draws a soft
// grey shadow, one slice per item in turn from an 18-colour table and, with
// "showtext", a legend of colour squares and labels to its right. The bar
// view ("histpgram", as layouts spell it) draws one pillar per item over an
// optional shadow strip, with the label under it.

#include <vector>

#include "dui/control.h"

namespace zodez {

class CChartViewUI : public CControlUI {
 public:
  enum class View { Pie, Histogram };
  struct Item {
    QString label;
    double value = 0;
  };

  void AddItem(const QString& label, double value);
  void RemoveAllItems();
  const std::vector<Item>& Items() const { return m_items; }
  View GetView() const { return m_view; }
  bool IsShowText() const { return m_bShowText; }
  bool IsShowHtml() const { return m_bShowHtml; }
  int GetFontId() const { return m_iFont; }
  const QString& GetShadowImage() const { return m_sShadowImage; }
  int GetShadowImageHeight() const { return m_nShadowImageHeight; }
  const QString& GetPillarImage() const { return m_sPillarImage; }
  int GetPillarImageWidth() const { return m_nPillarImageWidth; }
  // The colour of item INDEX (the table repeats after 18 items).
  static DWORD ItemColor(int index);

  void SetAttribute(const QString& name, const QString& value) override;
  void PaintStatusImage(QPainter& painter) override;

 private:
  void PaintPie(QPainter& painter);
  void PaintHistogram(QPainter& painter);
  void PaintLabel(QPainter& painter, const RECT& rc, const QString& text, unsigned style);
  double Total() const;

  std::vector<Item> m_items;
  View m_view = View::Pie;
  bool m_bShowText = true;
  bool m_bShowHtml = false;
  int m_iFont = -1;
  QString m_sShadowImage;
  int m_nShadowImageHeight = 0;
  QString m_sPillarImage;
  int m_nPillarImageWidth = 0;
};

}  // namespace zodez
