#pragma once

#include "novel/EditorSettings.h"

#include <QFont>

// The one conversion between the stored font description and a Qt font.
namespace EditorFont
{

// The vertical dots per inch of the primary screen (96 without one).
double ScreenDpiY();
QFont ToQFont(const LogFont& font);
// The fields Qt has no notion of (width, angles, precisions, character set) come from base.
LogFont FromQFont(const QFont& font, const LogFont& base, double dpiY);

} // namespace EditorFont
