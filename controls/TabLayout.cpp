#include "controls/TabLayout.h"

namespace TabLayout
{

QRect MenuRect(const QRect& c)
{
    return QRect(QPoint(c.right() + 1 - 60, c.top()), QSize(60, ITEM_HEIGHT));
}

QRect ListRect(const QRect& c)
{
    return QRect(QPoint(c.right() + 1 - 88, c.top()), QSize(25, ITEM_HEIGHT));
}

int TabLimit(const QRect& c)
{
    return c.right() + 1 - 129;
}

int TabWidth(const QRect& c, int count)
{
    if (count <= 0)
        return NATURAL_TAB_WIDTH;
    int band = TabLimit(c) - c.left();
    const int natural = NATURAL_TAB_WIDTH * count;
    if (band >= natural)
        return NATURAL_TAB_WIDTH;
    if (band <= 0)
        band = 1;
    const double ratio = static_cast<double>(band) / natural;
    const int width = static_cast<int>(ratio * NATURAL_TAB_WIDTH);
    return width < MIN_TAB_WIDTH ? MIN_TAB_WIDTH : width;
}

QVector<QRect> TabRects(const QRect& c, int count)
{
    QVector<QRect> rects;
    rects.reserve(count);
    const int limit = TabLimit(c);
    const int width = TabWidth(c, count);
    int x = c.left();
    for (int i = 0; i < count; ++i) {
        const int w = x + width > limit ? OVERFLOW_TAB_WIDTH : width;
        rects.append(QRect(x, c.top(), w, ITEM_HEIGHT));
        x += w;
    }
    return rects;
}

} // namespace TabLayout
