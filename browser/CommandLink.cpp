#include "browser/CommandLink.h"

#include "base/FieldArray.h"
#include "browser/NavigationText.h"

namespace
{

const QString kMarker = QStringLiteral("cmd=wavelo_cmd");
const QString kArgumentSeparator = QStringLiteral("**TAB**");

} // namespace

bool IsCommandLink(QStringView url)
{
    return url.contains(kMarker, Qt::CaseSensitive);
}

bool IsExeKind(QStringView kind)
{
    // Only ASCII letters fold: a kind written with other characters that merely look alike
    // must not pass.
    static const char kExe[] = "exe";
    if (kind.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        char16_t c = kind[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(kExe[i]))
            return false;
    }
    return true;
}

bool IsPlainFileName(QStringView name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QStringLiteral("..")) && !name.startsWith(u'-');
}

CommandLink ParseCommandLink(QStringView url)
{
    // Fields first, then their text: an escaped "|" separates as the page meant, while what a
    // field decodes to can no longer change where the fields end.
    QString separated = url.toString();
    separated.replace(QStringLiteral("%7C"), QStringLiteral("|"), Qt::CaseInsensitive);
    CFieldArray fields;
    fields.Split(separated, u'|');
    CommandLink link;
    link.kind = NavigationText(fields.Field(1).toUtf8());
    QString arguments = NavigationText(fields.Field(2).toUtf8());
    arguments.replace(kArgumentSeparator, QStringLiteral("\n"));

    CFieldArray values;
    values.Split(arguments, u'\n');
    link.displayName = values.Field(0);
    link.toolId = values.Field(1);
    link.programFile = values.Field(2);
    link.namesSafe = IsPlainFileName(link.toolId) && IsPlainFileName(link.programFile);
    return link;
}
