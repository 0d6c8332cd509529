#include "controls/TextTheme.h"

#include <QtMath>
#include <algorithm>

namespace TextTheme
{

namespace
{

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

} // namespace

std::optional<Colours> ColoursOf(ReadingSettings::Theme theme)
{
    switch (theme) {
    case ReadingSettings::Theme::Dark:
        // Not pure black and white: a softer pair tires the eyes less in a dark room.
        return Colours{QColor(0xd4, 0xd4, 0xcc), QColor(0x1e, 0x20, 0x22), QColor(0xf4, 0xf4, 0xf0),
                       QColor(0x2f, 0x4f, 0x73)};
    case ReadingSettings::Theme::Green:
        return Colours{QColor(0x1f, 0x2d, 0x22), QColor(0xc7, 0xed, 0xcc), QColor(0xff, 0xff, 0xff),
                       QColor(0x2e, 0x6b, 0x3e)};
    case ReadingSettings::Theme::Light:
        break;
    }
    return std::nullopt;
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace TextTheme
