#include "browser/InlineDocument.h"

namespace InlineDocument
{

namespace
{
const QString kScheme = QStringLiteral("about:");
}

bool IsInline(QStringView url)
{
    return url.startsWith(kScheme, Qt::CaseInsensitive) && url.contains(u'<');
}

QString Html(QStringView url)
{
    return url.mid(kScheme.size()).toString();
}

} // namespace InlineDocument
