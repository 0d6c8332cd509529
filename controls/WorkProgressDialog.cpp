#include "controls/WorkProgressDialog.h"

#include "base/BackgroundWork.h"
#include "controls/WorkProgressBar.h"

#include <climits>

CWorkProgressDialog::CWorkProgressDialog(CBackgroundWork* work, const QString& label,
                                         QWidget* parent)
    : QProgressDialog(label, QStringLiteral("取消"), 0, 0, parent), m_work(work)
{
    setWindowTitle(QStringLiteral("Scribora"));
    setWindowModality(Qt::WindowModal);
    // Shown and hidden by the work alone, not by the values it is given.
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(INT_MAX);
    hide();
    m_delay.setSingleShot(true);
    m_delay.setInterval(CWorkProgressBar::kShowAfterMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (!m_work || !m_work->IsRunning())
            return;
        Show(m_work->Progress().Done(), m_work->Progress().Total());
        show();
    });
    connect(work, &CBackgroundWork::started, this, [this] {
        reset();
        m_delay.start();
    });
    connect(work, &CBackgroundWork::progressed, this, &CWorkProgressDialog::Show);
    connect(work, &CBackgroundWork::finished, this, [this] {
        m_delay.stop();
        hide();
    });
    connect(this, &QProgressDialog::canceled, work, &CBackgroundWork::Cancel);
}

void CWorkProgressDialog::Show(qint64 done, qint64 total)
{
    // A busy bar until the total is known.
    setRange(0, total > 0 ? 1000 : 0);
    setValue(CWorkProgress::Permille(done, total));
}
