#pragma once

#include "history/HistoryQuery.h"

#include <QRectF>
#include <QWidget>

class QPainter;

// The two charts of the History tab, drawn by one routine for the tab, the
// PDF and the printer: over the periods, the trend of the answer's main
// amount (net sales, or the amount sold), and behind it, dashed, the same of
// the period before when the answer compares with it; under it, the largest
// rows of the answer as bars.

// The column the charts draw: "net" when there is one, else "amount", else
// the first amount (the closings' "total"); -1 when the answer has none.
int ChartedColumn(const HistoryTable& table);

void DrawHistoryCharts(QPainter& painter, const QRectF& area, const HistoryTable& table);

class HistoryChartWidget : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryChartWidget(QWidget* parent = nullptr);
    void SetTable(const HistoryTable* table);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const HistoryTable* table_ = nullptr;
};
