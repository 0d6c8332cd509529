/*
 * Draws charts and saves them as a picture or as a table. The base class paints the background and
 * title, works out the plot rectangle from the margins and passes it to PaintPlot; its context
 * menu leads through AskSave to one of the two save methods. The value chart derives a rounded
 * scale from its values and level line, and uses that scale both for the left margin and for the
 * drawing. The scale is worked out anew on each paint, so the setters only store their data and
 * ask for a repaint.
 */
#include "novelui/StatsChart.h"

#include "base/AtomicFile.h"
#include "novel/WritingStats.h"
#include "novelui/PageDecor.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <cmath>

namespace
{

// Fixed colours, not the widget's palette, so the chart and its saved picture look the same under
// any theme.
const QColor kBackground(Qt::white);
const QColor kAxis(0x80, 0x80, 0x80);
const QColor kGrid(0xe4, 0xe4, 0xe4);
const QColor kInk(0x33, 0x33, 0x33);
const QColor kBar(0x3b, 0x7d, 0xd8);
const QColor kLevel(0xe0, 0x5a, 0x2b);

// PlotRect leaves this strip free and paintEvent centres the title in it.
constexpr int kTitleHeight = 26;

// A step of 1, 2 or 5 times a power of ten that splits span into about four parts.
double RoundStep(double span)
{
    // The logarithm below needs a positive number; equal values, such as all zeros, get a step of
    // 1.
    if (span <= 0)
        return 1;
    // For a span of 1234 rough is 308.5 and power is 100; 100 and 200 are too small, so the step
    // is 500.
    const double rough = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough)
            return factor * power;
    }
    // Reached when rough is more than five times power: a span of 3600 gives rough 900, power 100
    // and a step of 1000.
    return 10 * power;
}

// Rounds to a whole figure with English separators, so 12500 reads 12,500 whatever the system's
// locale.
QString Number(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 0);
}

} // namespace

CStatsChart::CStatsChart(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    // Qt no longer clears the widget before painting, so paintEvent must fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setToolTip(QStringLiteral("右键可保存图片或导出数据"));
}

void CStatsChart::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

// The table is kept apart from what is drawn, so no repaint is needed; an export holds just what
// was last set here.
void CStatsChart::SetCsv(const QStringList& header, const QList<QStringList>& rows)
{
    m_csvHeader = header;
    m_csvRows = rows;
}

QRect CStatsChart::PlotRect() const
{
    return rect().adjusted(0, kTitleHeight, 0, 0).marginsRemoved(PlotMargins());
}

void CStatsChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont titleFont = font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(kInk);
    painter.drawText(QRect(0, 0, width(), kTitleHeight), Qt::AlignCenter, m_title);
    // PaintPlot measures with the painter's font and PlotMargins with font(), so the bold title
    // font must be gone before the plot is painted.
    painter.setFont(font());
    // In a very small widget the margins can use up all the room; then only the background and
    // title are painted.
    const QRect plot = PlotRect();
    if (plot.width() > 10 && plot.height() > 10)
        PaintPlot(painter, plot);
}

void CStatsChart::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("保存图片…"), this, [this] {
        AskSave(QStringLiteral("保存图片"), QStringLiteral(".png"),
                QStringLiteral("PNG 图片 (*.png)"), &CStatsChart::SavePng);
    });
    menu.addAction(QStringLiteral("导出数据（CSV）…"), this, [this] {
        AskSave(QStringLiteral("导出数据"), QStringLiteral(".csv"),
                QStringLiteral("CSV 表格 (*.csv)"), &CStatsChart::SaveCsv);
    });
    menu.exec(event->globalPos());
}

// The picture is the widget as it would paint now, at its present size. It is encoded in memory
// first, so a failed encoding never reaches the file.
FileResult CStatsChart::SavePng(const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!grab().save(&buffer, "PNG"))
        return FileResult::Failure(path, QStringLiteral("无法生成图片"));
    return WriteWholeFile(path, bytes);
}

FileResult CStatsChart::SaveCsv(const QString& path)
{
    return WriteWholeFile(path, WritingStats::CsvBytes(m_csvHeader, m_csvRows));
}

// save is the member that writes the file, so both menu entries share the dialog and the error
// message. An empty path means the writer cancelled; success is silent.
void CStatsChart::AskSave(const QString& what, const QString& suffix, const QString& filter,
                          FileResult (CStatsChart::*save)(const QString&))
{
    const QString path = QFileDialog::getSaveFileName(this, what, m_title + suffix, filter);
    if (path.isEmpty())
        return;
    if (const FileResult saved = (this->*save)(path); !saved)
        QMessageBox::warning(this, QStringLiteral("Scribora"), PageDecor::FailureText(what, saved));
}

CValueChart::CValueChart(const QString& title, Style style, const QString& xLabel,
                         const QString& yLabel, QWidget* parent)
    : CStatsChart(title, parent), m_style(style), m_xLabel(xLabel), m_yLabel(yLabel)
{
}

void CValueChart::SetValues(const QStringList& labels, const QList<double>& values)
{
    m_labels = labels;
    m_values = values;
    update();
}

void CValueChart::SetLevel(double level, const QString& label)
{
    m_level = level;
    m_levelLabel = label;
    update();
}

// Starting high at the level keeps the level line in view when all values lie below it. Values
// from -300 to 1234 without a level span 1534, which gives a step of 500 and a scale from -500 to
// 1500.
CValueChart::Scale CValueChart::ValueScale() const
{
    Scale scale;
    double high = m_level;
    for (const double value : m_values) {
        scale.low = qMin(scale.low, value);
        high = qMax(high, value);
    }
    scale.step = RoundStep(high - scale.low);
    scale.low = std::floor(scale.low / scale.step) * scale.step;
    // At least one step lies between low and high, so yOf in PaintPlot never divides by zero, even
    // when all values are equal.
    scale.high = qMax(scale.low + scale.step, std::ceil(high / scale.step) * scale.step);
    return scale;
}

QMargins CValueChart::PlotMargins() const
{
    // Room for the widest figure of the value axis beside the upright axis label.
    const Scale scale = ValueScale();
    const QFontMetrics metrics(font());
    const int figures = qMax(metrics.horizontalAdvance(Number(scale.high)),
                             metrics.horizontalAdvance(Number(scale.low)));
    QMargins margins = CStatsChart::PlotMargins();
    // The 10 is the 4 pixels before the upright label plus the 6 after the figures in PaintPlot.
    // With a font height of 16 and figures 40 wide the margin is 66: label from 4 to 20, figures
    // from 20 to 60. Change these numbers together.
    margins.setLeft(metrics.height() + 10 + figures);
    return margins;
}

void CValueChart::PaintPlot(QPainter& painter, const QRect& plot)
{
    const Scale scale = ValueScale();
    const double low = scale.low;
    const double high = scale.high;
    const double step = scale.step;
    // Screen y grows downwards, so larger values are subtracted from the bottom. On a scale from
    // -500 to 1500, zero lies a quarter of the way up.
    const auto yOf = [&](double value) {
        return plot.bottom() - (value - low) / (high - low) * plot.height();
    };
    const QFontMetrics metrics(painter.font());

    // Value axis: grid lines with their figures, and the axis label turned upright.
    for (double value = low; value <= high + step / 2; value += step) {
        // The half step in the loop's bound keeps the top line when repeated addition lands
        // slightly above high.
        const int y = int(std::lround(yOf(value)));
        painter.setPen(kGrid);
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(kInk);
        painter.drawText(QRect(0, y - 10, plot.left() - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                         Number(value));
    }
    painter.save();
    // The origin moves to the label's centre and the axes turn, so the text's width runs along the
    // plot's height. restore() undoes both for the drawing that follows.
    painter.translate(4 + metrics.height() / 2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, -10, plot.height(), 20), Qt::AlignCenter, m_yLabel);
    painter.restore();
    painter.setPen(kAxis);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    const int count = int(m_values.size());
    if (count > 0) {
        const double slot = double(plot.width()) / count;
        const double zero = yOf(0);
        for (int i = 0; i < count; ++i) {
            const double x = plot.left() + slot * i;
            const double y = yOf(m_values[i]);
            // A zero gets no bar, since the minimum height of one pixel below would make it look
            // like a small value.
            if (m_style == Style::Bars && m_values[i] != 0) {
                // With 30 values on 600 pixels a slot is 20, the gap 4 and the bar 16 wide,
                // starting 2 pixels in. The smaller of y and zero is the bar's top, so negative
                // values hang below the zero line.
                const double gap = qMin(slot * 0.2, 6.0);
                painter.fillRect(QRectF(x + gap / 2, qMin(y, zero), qMax(1.0, slot - gap),
                                        qMax(1.0, std::abs(zero - y))),
                                 kBar);
            } else if (m_style == Style::Dots) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(kBar);
                painter.drawEllipse(QPointF(x + slot / 2, y), 3.5, 3.5);
                painter.setBrush(Qt::NoBrush);
            }
        }
        // Labels under the slots, as many as fit without touching.
        int widest = 1;
        for (const QString& label : m_labels)
            widest = qMax(widest, metrics.horizontalAdvance(label) + 8);
        // With slots of 20 pixels and a widest label of 44, ceil(2.2) gives every third label, 60
        // pixels apart.
        const int every = qMax(1, int(std::ceil(widest / slot)));
        // Dots leave the painter without a pen, and text drawn then would not show.
        painter.setPen(kInk);
        for (int i = 0; i < count && i < m_labels.size(); i += every) {
            const int center = int(plot.left() + slot * (i + 0.5));
            painter.drawText(QRect(center - widest / 2, plot.bottom() + 2, widest, 18),
                             Qt::AlignCenter, m_labels[i]);
        }
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + 20, plot.width(), 18), Qt::AlignCenter,
                     m_xLabel);

    // A level of 0 or less means no line. It is drawn after the bars so that it lies on top of
    // them.
    if (m_level > 0) {
        const int y = int(std::lround(yOf(m_level)));
        painter.setPen(QPen(kLevel, 2, Qt::DashLine));
        painter.drawLine(plot.left(), y, plot.right(), y);
        // On a white patch, so that bars behind it do not hide it.
        const QString text = QStringLiteral("%1 %2").arg(m_levelLabel, Number(m_level));
        const int textWidth = metrics.horizontalAdvance(text) + 8;
        const QRect patch(plot.right() - textWidth, y - metrics.height() - 4, textWidth,
                          metrics.height() + 2);
        painter.fillRect(patch, QColor(255, 255, 255, 220));
        painter.drawText(patch, Qt::AlignCenter, text);
    }
}
