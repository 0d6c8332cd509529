/*
 * Trims a name and tests what is left, so a name of blanks alone is refused like an empty one.
 */
#include "novel/NovelNames.h"

#include "base/TextLines.h"

namespace NovelNames
{

QString Normalized(QStringView name)
{
    return TrimAsciiBlanks(name);
}

bool IsStorable(QStringView name)
{
    const QString trimmed = Normalized(name);
    return !trimmed.isEmpty() && !trimmed.contains(u'\t') && !trimmed.contains(u'\r') &&
           !trimmed.contains(u'\n');
}

} // namespace NovelNames
