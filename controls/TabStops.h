#pragma once

class QWidget;

// Tab and Shift+Tab in a window whose pages behind the current one keep their place at zero
// size: a control counts as a stop only where the writer can see it.
namespace TabStops
{

// Whether Tab may land on w: shown, enabled, taking Tab focus, and with every widget from w up to
// its window larger than nothing.
bool IsStop(const QWidget* w);

// The stop after (forward) or before from in its window's focus chain, or nullptr when from is
// the only one.
QWidget* Next(QWidget* from, bool forward);

} // namespace TabStops
