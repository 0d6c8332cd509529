#include "base/WorkProgress.h"

int CWorkProgress::Percent() const
{
    return Permille(Done(), Total()) / 10;
}

int CWorkProgress::Permille(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>(qBound(qint64(0), done * 1000 / total, qint64(1000)));
}
