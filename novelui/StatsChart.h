#pragma once

#include "base/FileResult.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// A chart of the writing statistics: a Chinese title above a plot that follows the widget's size,
// and the numbers behind it. Its menu saves the picture as PNG and the numbers as CSV.
class CStatsChart : public QWidget
{
    Q_OBJECT
public:
    CStatsChart(const QString& title, QWidget* parent);

    QString Title() const { return m_title; }
    void SetTitle(const QString& title);
    // The numbers behind the chart, one row per point.
    void SetCsv(const QStringList& header, const QList<QStringList>& rows);
    FileResult SavePng(const QString& path);
    FileResult SaveCsv(const QString& path);
    // Where the plot is drawn inside the widget.
    QRect PlotRect() const;

    QSize minimumSizeHint() const override { return {320, 200}; }
    QSize sizeHint() const override { return {480, 260}; }

protected:
    // Room around the plot for axis labels: left, top (below the title), right, bottom.
    virtual QMargins PlotMargins() const { return {56, 8, 12, 40}; }
    virtual void PaintPlot(QPainter& painter, const QRect& plot) = 0;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Asks where to save and tells the writer when the save fails.
    void AskSave(const QString& what, const QString& suffix, const QString& filter,
                 FileResult (CStatsChart::*save)(const QString&));

    QString m_title;
    QStringList m_csvHeader;
    QList<QList<QString>> m_csvRows;
};

// Values along a row of labels, as bars or as dots, against a value axis with round steps, and
// optionally a level line (the daily goal).
class CValueChart : public CStatsChart
{
    Q_OBJECT
public:
    enum class Style { Bars, Dots };
    CValueChart(const QString& title, Style style, const QString& xLabel, const QString& yLabel,
                QWidget* parent);

    void SetValues(const QStringList& labels, const QList<double>& values);
    // 0 draws no line.
    void SetLevel(double level, const QString& label);
    const QList<double>& Values() const { return m_values; }

protected:
    QMargins PlotMargins() const override;
    void PaintPlot(QPainter& painter, const QRect& plot) override;

private:
    struct Scale {
        double low = 0;
        double high = 1;
        double step = 1;
    };
    // Round figures that hold every value and the level.
    Scale ValueScale() const;

    Style m_style;
    QString m_xLabel;
    QString m_yLabel;
    QStringList m_labels;
    QList<double> m_values;
    double m_level = 0;
    QString m_levelLabel;
};
