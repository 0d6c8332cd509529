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
    // One pass over the line: a field ends at the TAB after it, the fourth at the end of the
    // line when no TAB follows it, and missing ones are empty at the end of the line.
    const QChar* data = line.data();
    int field = 0;
    m_start[0] = begin;
    for (int i = begin; i < end && field < kFields; ++i) {
        if (data[i] != u'\t')
            continue;
        m_end[field] = i;
        if (++field < kFields)
            m_start[field] = i + 1;
    }
    if (field < kFields) {
        m_end[field] = end;
        for (int i = field + 1; i < kFields; ++i)
            m_start[i] = m_end[i] = end;
    }
}
