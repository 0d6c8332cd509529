#pragma once

#include "novel/ReadingSettings.h"

#include <QColor>
#include <optional>

// The colours of a text box in a reading theme, and the contrast they must keep to be read
// for hours.
namespace TextTheme
{

struct Colours {
    QColor text;
    QColor background;
    QColor selectedText;
    QColor selection;
};

// Text on its background, at least; and selected text on the selection.
constexpr double kTextContrast = 7.0;
constexpr double kSelectionContrast = 4.5;

// None for the light theme: the box keeps the colours the program's skin gives it.
std::optional<Colours> ColoursOf(ReadingSettings::Theme theme);

// The contrast ratio of two colours by their relative luminance, 1 (same) to 21 (black on
// white).
double ContrastRatio(const QColor& a, const QColor& b);

} // namespace TextTheme
