#pragma once

#include "novel/WritingStats.h"
#include "novelui/StatsChart.h"

// The year as a calendar: a square per day, weeks as columns, darker where more was written.
class CHeatMapChart : public CStatsChart
{
    Q_OBJECT
public:
    CHeatMapChart(const QString& title, QWidget* parent);

    void SetCells(const QList<WritingStats::HeatCell>& cells);
    const QList<WritingStats::HeatCell>& Cells() const { return m_cells; }

protected:
    QMargins PlotMargins() const override { return {28, 22, 12, 28}; }
    void PaintPlot(QPainter& painter, const QRect& plot) override;

private:
    QList<WritingStats::HeatCell> m_cells;
};
