#include "controls/WorkProgressBar.h"

#include "base/BackgroundWork.h"

CWorkProgressBar::CWorkProgressBar(CBackgroundWork* work, QWidget* parent)
    : QProgressBar(parent), m_work(work)
{
    hide();
    setTextVisible(true);
    m_delay.setSingleShot(true);
    m_delay.setInterval(kShowAfterMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (m_work && m_work->IsRunning()) {
            Show(m_work->Progress().Done(), m_work->Progress().Total());
            show();
        }
    });
    connect(work, &CBackgroundWork::started, &m_delay, qOverload<>(&QTimer::start));
    connect(work, &CBackgroundWork::progressed, this, &CWorkProgressBar::Show);
    connect(work, &CBackgroundWork::finished, this, [this] {
        m_delay.stop();
        hide();
    });
}

void CWorkProgressBar::Show(qint64 done, qint64 total)
{
    // A busy bar until the total is known.
    setRange(0, total > 0 ? 1000 : 0);
    setValue(CWorkProgress::Permille(done, total));
}
