#include "novelui/GoalProgressLabel.h"

#include "novel/GoalTracker.h"

#include <QEvent>

CGoalProgressLabel::CGoalProgressLabel(CGoalTracker* tracker, QWidget* page)
    : QLabel(page), m_tracker(tracker)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(48, 96, 144));
    setPalette(colours);
    page->installEventFilter(this);
    connect(tracker, &CGoalTracker::changed, this, [this] { setText(m_tracker->ProgressText()); });
    setText(m_tracker->ProgressText());
    Place();
}

bool CGoalProgressLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        Place();
    return QLabel::eventFilter(watched, event);
}

void CGoalProgressLabel::Place()
{
    // The right half of the row after the page's four buttons (which end at x 355); the cloud
    // backup's line takes the left half.
    const int room = qMax(0, parentWidget()->width() - 370);
    setGeometry(365 + room / 2, 5, room - room / 2, 22);
}
