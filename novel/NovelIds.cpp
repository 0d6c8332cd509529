#include "novel/NovelIds.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTime>

namespace NovelIds
{

namespace
{

// Enough draws that a clash with existing ids is practically impossible to hit every time.
constexpr int kMaxDraws = 1000;

// The random part stays within 0..32767, the range of the id form that libraries already hold;
// the generator is seeded once per run, so ids made within one second differ.
int DrawRandom()
{
    return static_cast<int>(QRandomGenerator::global()->bounded(32768u));
}

QString FirstFree(const std::function<QString()>& make, const IdTaken& taken)
{
    for (int i = 0; i < kMaxDraws; ++i) {
        const QString id = make();
        if (!taken || !taken(id))
            return id;
    }
    return QString();
}

bool IsNumberList(QStringView id, int count)
{
    int numbers = 0;
    int digits = 0;
    for (const QChar c : id) {
        if (c == u'-') {
            if (digits == 0)
                return false;
            ++numbers;
            digits = 0;
        } else if (c >= u'0' && c <= u'9' && digits < 9) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0 && numbers + 1 == count;
}

} // namespace

QString TimeFields(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1-%2-%3-%4-%5-%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString MakeNovelId(const QDateTime& now, const IdTaken& taken)
{
    const QString time = TimeFields(now);
    return FirstFree([&] { return time + u'-' + QString::number(DrawRandom()); }, taken);
}

QString MakeFirstChapterId(const QDateTime& now, int count)
{
    return TimeFields(now) + u'-' + QString::number(count);
}

QString MakeChapterId(const QDateTime& now, int count, const IdTaken& taken)
{
    const QString time = TimeFields(now);
    return FirstFree(
        [&] { return time + u'-' + QString::number(DrawRandom()) + u'-' + QString::number(count); },
        taken);
}

bool IsNovelId(QStringView id)
{
    return IsNumberList(id, 7);
}

bool IsChapterId(QStringView id)
{
    return IsNumberList(id, 7) || IsNumberList(id, 8);
}

} // namespace NovelIds
