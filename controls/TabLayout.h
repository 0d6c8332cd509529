#pragma once

#include <QRect>
#include <QVector>

// Where the strip puts its items, given its client rectangle. Pure arithmetic, so the rules can
// be checked without widgets.
namespace TabLayout
{

constexpr int ITEM_HEIGHT = 24;
constexpr int NATURAL_TAB_WIDTH = 170;
constexpr int MIN_TAB_WIDTH = 30;
constexpr int OVERFLOW_TAB_WIDTH = 5;

QRect MenuRect(const QRect& client);
QRect ListRect(const QRect& client);
// Right end of the band the page tabs may use.
int TabLimit(const QRect& client);
// The width every tab gets before the overflow rule.
int TabWidth(const QRect& client, int count);
// The rectangles of count page tabs, edge to edge from the left; a tab that would pass the
// limit is 5 pixels wide.
QVector<QRect> TabRects(const QRect& client, int count);

} // namespace TabLayout
