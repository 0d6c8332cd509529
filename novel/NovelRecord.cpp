#include "novel/NovelRecord.h"

#include "base/TextLines.h"

#include <utility>

NovelRecord::NovelRecord(const QString& name, const QString& id, const QString& created,
                         const QString& modified)
{
    m_line.reserve(name.size() + id.size() + created.size() + modified.size() + kFields);
    m_line.append(name).append(u'\t').append(id).append(u'\t');
    m_line.append(created).append(u'\t').append(modified).append(u'\t');
    LocateFields();
}

NovelRecord::NovelRecord(QString line, QByteArray bytes)
    : m_line(std::move(line)), m_bytes(std::move(bytes))
{
    LocateFields();
}

NovelRecord NovelRecord::FromIndexLine(QStringView line, QByteArray bytes)
{
    return NovelRecord(line.toString(), std::move(bytes));
}

void NovelRecord::LocateFields()
{
    const QStringView line(m_line);
    const QStringView fields = TrimBlanksKeepingTabs(line);
    const auto begin = static_cast<int>(fields.data() - line.data());
    const auto end = static_cast<int>(begin + fields.size());
    int at = begin;
    for (int i = 0; i < kFields; ++i) {
        const qsizetype tab = at < end ? line.first(end).indexOf(u'\t', at) : -1;
        m_start[i] = at;
        m_end[i] = tab < 0 ? end : static_cast<int>(tab);
        at = tab < 0 ? end : static_cast<int>(tab) + 1;
    }
}
