#include "base/WorkProgress.h"

int CWorkProgress::Percent() const
{
    const qint64 total = Total();
    if (total <= 0)
        return 0;
    return static_cast<int>(qBound(qint64(0), Done() * 100 / total, qint64(100)));
}
