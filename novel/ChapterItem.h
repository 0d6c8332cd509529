#pragma once

#include <QString>

// One entry of a novel's chapter list: chapter name, TAB, chapter id.
namespace ChapterItem
{

inline QString Make(const QString& name, const QString& id)
{
    return name + u'\t' + id;
}

inline QString Name(const QString& item)
{
    const qsizetype tab = item.indexOf(u'\t');
    return tab < 0 ? item : item.left(tab);
}

// The second field: text after the first TAB up to the next one.
inline QString Id(const QString& item)
{
    const qsizetype tab = item.indexOf(u'\t');
    if (tab < 0)
        return QString();
    const qsizetype next = item.indexOf(u'\t', tab + 1);
    return item.mid(tab + 1, next < 0 ? -1 : next - tab - 1);
}

} // namespace ChapterItem
