#include "novelui/HeatMapChart.h"

#include <QLocale>
#include <QPainter>

namespace
{

const QColor kLevels[] = {QColor(0xeb, 0xed, 0xf0), QColor(0xc6, 0xdb, 0xf7),
                          QColor(0x8a, 0xb6, 0xef), QColor(0x3b, 0x7d, 0xd8),
                          QColor(0x1c, 0x4e, 0x9a)};
const QColor kInk(0x33, 0x33, 0x33);

} // namespace

CHeatMapChart::CHeatMapChart(const QString& title, QWidget* parent) : CStatsChart(title, parent) {}

void CHeatMapChart::SetCells(const QList<WritingStats::HeatCell>& cells)
{
    m_cells = cells;
    update();
}

void CHeatMapChart::PaintPlot(QPainter& painter, const QRect& plot)
{
    // Square cells as large as the room allows, the calendar centred in it.
    const double cell =
        qMin(double(plot.width()) / WritingStats::kHeatWeeks, double(plot.height()) / 7);
    const double gap = qMax(1.0, cell / 8);
    const double left = plot.left() + (plot.width() - cell * WritingStats::kHeatWeeks) / 2;
    const double top = plot.top() + (plot.height() - cell * 7) / 2;
    painter.setPen(kInk);
    const QString weekdays[] = {QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("五")};
    for (int i = 0; i < 3; ++i)
        painter.drawText(QRectF(left - 26, top + cell * (2 * i) - 6, 22, cell + 12),
                         Qt::AlignRight | Qt::AlignVCenter, weekdays[i]);
    painter.setPen(Qt::NoPen);
    int lastMonth = 0;
    for (const WritingStats::HeatCell& day : m_cells) {
        const QRectF square(left + cell * day.column, top + cell * day.row, cell - gap, cell - gap);
        painter.setBrush(kLevels[qBound(0, day.level, 4)]);
        painter.drawRect(square);
        // A month's name above the first week that starts in it.
        if (day.row != 0 || day.day.month() == lastMonth)
            continue;
        if (lastMonth != 0) {
            painter.setPen(kInk);
            painter.drawText(QRectF(square.left(), top - 20, cell * 4, 18),
                             Qt::AlignLeft | Qt::AlignBottom,
                             QStringLiteral("%1月").arg(day.day.month()));
            painter.setPen(Qt::NoPen);
        }
        lastMonth = day.day.month();
    }
    // A legend: from less to more.
    const double legendTop = top + cell * 7 + 6;
    double x = left + cell * WritingStats::kHeatWeeks - cell * 5 - 30;
    painter.setPen(kInk);
    painter.drawText(QRectF(x - 26, legendTop, 24, cell + 4), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("少"));
    painter.setPen(Qt::NoPen);
    for (const QColor& color : kLevels) {
        painter.setBrush(color);
        painter.drawRect(QRectF(x, legendTop + 2, cell - gap, cell - gap));
        x += cell;
    }
    painter.setPen(kInk);
    painter.drawText(QRectF(x + 2, legendTop, 24, cell + 4), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("多"));
    painter.setBrush(Qt::NoBrush);
    qint64 words = 0;
    int writingDays = 0;
    for (const WritingStats::HeatCell& day : m_cells) {
        words += day.words;
        writingDays += day.words > 0 ? 1 : 0;
    }
    painter.drawText(QRectF(left, legendTop, cell * 30, cell + 4), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("共写 %1 字，%2 天有写作")
                         .arg(QLocale(QLocale::English).toString(words))
                         .arg(writingDays));
}
