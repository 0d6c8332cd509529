#include "support/WritingLogInputs.h"

#include <QRandomGenerator>

namespace WritingLogInputs
{

QList<WritingSession> Sessions(const QDate& today, int days, int perDay,
                               const QStringList& novelIds, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<WritingSession> sessions;
    for (int back = days - 1; back >= 0; --back) {
        if (random.bounded(10) == 0) // a day off
            continue;
        const QDate day = today.addDays(-back);
        // Sessions of a day follow one another from a start in the morning or the evening.
        QDateTime at(day, QTime(random.bounded(10) < 3 ? 8 : 19, random.bounded(60)));
        const int count = qMax(1, perDay - 1 + int(random.bounded(3)));
        for (int i = 0; i < count; ++i) {
            const int minutes = 20 + int(random.bounded(130));
            const int perHour = 600 + int(random.bounded(2400));
            WritingSession session;
            session.start = at;
            session.end = at.addSecs(minutes * 60);
            session.words = qint64(perHour) * minutes / 60;
            session.novelId = novelIds[int(random.bounded(int(novelIds.size())))];
            session.where = QStringLiteral("编辑器");
            sessions.append(session);
            at = session.end.addSecs(60 * (15 + int(random.bounded(90))));
        }
    }
    return sessions;
}

} // namespace WritingLogInputs
