#include "controls/TabStops.h"

#include <QWidget>

namespace TabStops
{

bool IsStop(const QWidget* w)
{
    const QWidget* window = w->window();
    if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
        w->focusProxy())
        return false;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        if (p->width() <= 0 || p->height() <= 0)
            return false;
    }
    return true;
}

QWidget* Next(QWidget* from, bool forward)
{
    QWidget* window = from->window();
    QWidget* w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != from && w->window() == window && IsStop(w))
            return w;
    } while (w != from);
    return nullptr;
}

} // namespace TabStops
