#include "uninstall/UninstallEntry.h"

#include "uninstall/UninstallText.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace UninstallEntry
{

namespace
{

// The key path of a section line, or a null string for any other line.
QString SectionPath(const QByteArray& line)
{
    const QString text = UninstallText::Decode(line).trimmed();
    if (text.size() < 2 || !text.startsWith(u'[') || !text.endsWith(u']'))
        return QString();
    return text.mid(1, text.size() - 2);
}

} // namespace

QString KeyStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/scribora/registry/HKEY_LOCAL_MACHINE.ini");
}

QString EntryKey()
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Scribora");
}

bool DeleteKey(const QString& keyStoreFile, const QString& key)
{
    QFile file(keyStoreFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = UninstallText::SplitLines(file.readAll());
    file.close();

    const QString subKeyPrefix = UninstallText::AsciiLower(key) + u'\\';
    QList<QByteArray> kept;
    bool inKey = false;
    bool found = false;
    for (const QByteArray& line : lines) {
        const QString path = SectionPath(line);
        if (!path.isNull()) {
            // A key with sub-keys of its own stays, as the registry refuses to delete it.
            if (UninstallText::AsciiLower(path).startsWith(subKeyPrefix))
                return false;
            inKey = UninstallText::EqualsIgnoringAsciiCase(path, key);
            found = found || inKey;
        }
        if (!inKey)
            kept.append(line);
    }
    if (!found)
        return false;

    QByteArray text;
    for (const QByteArray& line : kept)
        text += line + "\r\n";
    QSaveFile out(keyStoreFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    return out.commit();
}

} // namespace UninstallEntry
