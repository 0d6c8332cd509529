#include "online/ListedPaths.h"

#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace ListedPaths
{

namespace
{

bool EqualIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

// The components of a relative path, or an empty list when it is not a plain relative path.
QStringList SafeComponents(const QString& relative)
{
    const QString path = ToSlashes(relative);
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':') || path.contains(QChar(0)))
        return {};
    // Doubled separators count as one, as on Windows.
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& component : components) {
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            return {};
    }
    return components;
}

} // namespace

QString ResolveIgnoringCase(const QString& root, const QStringList& components)
{
    QString current = root;
    bool exists = QFileInfo(root).isDir();
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString& component = components[i];
        QString chosen = component;
        if (exists && !QFileInfo::exists(current + component)) {
            const QStringList entries = QDir(current).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (EqualIgnoringAsciiCase(entry, component)) {
                    chosen = entry;
                    break;
                }
            }
        }
        current += chosen;
        exists = exists && QFileInfo::exists(current);
        if (i + 1 < components.size())
            current += u'/';
    }
    return current;
}

QString ConfineRelative(const QString& root, const QString& listed)
{
    const QStringList components = SafeComponents(listed);
    if (components.isEmpty())
        return {};
    return ResolveIgnoringCase(root, components);
}

QString ConfineAbsolute(const QStringList& roots, const QString& path)
{
    const QString slashed = ToSlashes(path);
    for (const QString& root : roots) {
        if (!root.isEmpty() && root.endsWith(u'/') && slashed.startsWith(root)) {
            QString rest = slashed.mid(root.size());
            while (rest.startsWith(u'/'))
                rest.remove(0, 1);
            const QString inside = ConfineRelative(root, rest);
            if (!inside.isEmpty())
                return inside;
        }
    }
    return {};
}

} // namespace ListedPaths
