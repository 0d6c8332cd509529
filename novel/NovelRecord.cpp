#include "novel/NovelRecord.h"

#include <algorithm>

namespace
{

constexpr int kFields = 4;

} // namespace

NovelRecord::NovelRecord(const QString& name, const QString& id, const QString& created,
                         const QString& modified)
{
    m_fields.reserve(name.size() + id.size() + created.size() + modified.size() + kFields);
    m_fields.append(name).append(u'\t');
    m_idAt = m_fields.size();
    m_fields.append(id).append(u'\t');
    m_createdAt = m_fields.size();
    m_fields.append(created).append(u'\t');
    m_modifiedAt = m_fields.size();
    m_fields.append(modified).append(u'\t');
}

NovelRecord NovelRecord::FromIndexLine(QStringView line)
{
    // As CFieldArray::Split would cut it. The line already holds the fields in their stored form
    // up to the TAB after the fourth (only the TABs of missing fields are gone), so the record is
    // one copy of that part and the TABs it lacks. tabs: where the TAB after each field stands
    // in the record, as in the line or appended after it.
    qsizetype tabs[kFields];
    int found = 0;
    for (qsizetype tab = line.indexOf(u'\t'); tab >= 0 && found < kFields;
         tab = line.indexOf(u'\t', tab + 1))
        tabs[found++] = tab;
    for (int missing = found; missing < kFields; ++missing)
        tabs[missing] = line.size() + (missing - found);
    const qsizetype size = tabs[kFields - 1] + 1;
    const qsizetype copied = std::min(line.size(), tabs[kFields - 1]);
    QString fields(size, Qt::Uninitialized);
    QChar* out = fields.data();
    std::copy_n(line.data(), copied, out);
    std::fill(out + copied, out + size, QChar(u'\t'));
    return NovelRecord(std::move(fields), tabs[0] + 1, tabs[1] + 1, tabs[2] + 1);
}
