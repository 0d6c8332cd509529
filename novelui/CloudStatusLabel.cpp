#include "novelui/CloudStatusLabel.h"

#include "base/BackgroundWork.h"
#include "novelui/CloudBackup.h"

#include <QEvent>

CCloudStatusLabel::CCloudStatusLabel(CCloudBackup* backup, QWidget* page)
    : QLabel(page), m_backup(backup)
{
    setObjectName(QStringLiteral("cloudStatus"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    page->installEventFilter(this);
    connect(backup, &CCloudBackup::statusChanged, this, &CCloudStatusLabel::Show);
    connect(backup->Work(), &CBackgroundWork::progressed, this, &CCloudStatusLabel::Show);
    Show();
    Place();
}

bool CCloudStatusLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        Place();
    return QLabel::eventFilter(watched, event);
}

void CCloudStatusLabel::Show()
{
    QString text = m_backup->StatusText();
    const CWorkProgress& progress = m_backup->Work()->Progress();
    if (m_backup->IsRunning() && progress.Total() > 0)
        text += QStringLiteral(" %1%").arg(progress.Percent());
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, m_backup->CurrentState() == CCloudBackup::State::Failed
                                               ? QColor(192, 32, 32)
                                               : QColor(48, 96, 144));
    setPalette(colours);
    setText(text);
    setToolTip(m_backup->Details());
}

void CCloudStatusLabel::Place()
{
    // The left half of the row after the page's buttons (which end at x 355); the day's goal
    // takes the right half.
    const int room = qMax(0, parentWidget()->width() - 370);
    setGeometry(365, 5, room / 2, 22);
}
