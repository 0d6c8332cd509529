/*
 * Reads, checks and writes data/cloud.ini and turns its values into the address and account a
 * WebDAV client needs. ServerProblem and FolderProblem hold the rules for the address: Read drops
 * a server or folder they reject, and Problem() guards FolderUrl and MakeAccount, so settings
 * edited in memory are checked again before an address is built. Write applies neither rule; it
 * makes the values fit the file's pairs of key and value lines.
 */
#include "cloud/CloudSettings.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"
#include "online/KeyFile.h"

#include <QUrl>

namespace
{

QString SettingsPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/cloud.ini");
}

const QString kServer = QStringLiteral("[SERVER]");
const QString kUser = QStringLiteral("[USER]");
const QString kFolder = QStringLiteral("[FOLDER]");
const QString kKeep = QStringLiteral("[KEEP]");
const QString kAuto = QStringLiteral("[AUTO]");
const QString kPin = QStringLiteral("[PIN]");
const QString kKeys[] = {kServer, kUser, kFolder, kKeep, kAuto, kPin};
const QLatin1String kPinPrefix("sha256//");

// A key whose value line is missing would read the next key as its value.
QString ReadValue(CKeyFile& file, const QString& key)
{
    const QString value = file.GetValue(key);
    for (const QString& other : kKeys) {
        // Example: "[SERVER]" is followed at once by "[USER]", so "[USER]" arrives as the server's
        // value and is turned into an empty one. Letter case does not matter.
        if (value.compare(other, Qt::CaseInsensitive) == 0)
            return QString();
    }
    return value;
}

// Values are single lines: a line break would end the value in the file.
QString OneLine(const QString& value)
{
    QString line = value;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return TrimAsciiBlanks(line);
}

QString Entry(const QString& key, const QString& value)
{
    return key + QStringLiteral("\r\n") + value + QStringLiteral("\r\n");
}

QString ServerProblem(const QString& server)
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        return QStringLiteral("请填写服务器地址。");
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") ||
        !text.startsWith(url.scheme() + QStringLiteral("://"), Qt::CaseInsensitive))
        return QStringLiteral("服务器地址要以 http:// 或 https:// 开头。");
    if (url.host().isEmpty())
        return QStringLiteral("服务器地址里缺少服务器的名字。");
    // A password in the address would be kept in cloud.ini in the clear.
    if (!url.userInfo().isEmpty())
        return QStringLiteral("服务器地址里不能写用户名或密码，请填在下面的栏里。");
    // The folder is added to the address's path; after a query it would land in the query.
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("服务器地址里不能有“?”或“#”。");
    return QString();
}

QStringList FolderSegments(const QString& folder)
{
    // Empty parts are dropped: "/a//b/" gives "a" and "b", and "/" alone gives nothing, which
    // FolderProblem reports as not filled in.
    return folder.split(u'/', Qt::SkipEmptyParts);
}

QString FolderProblem(const QString& folder)
{
    const QStringList segments = FolderSegments(folder.trimmed());
    if (segments.isEmpty())
        return QStringLiteral("请填写远程文件夹。");
    for (const QString& segment : segments) {
        // The server would take these as steps out of the folder, not as names.
        if (segment == u"." || segment == u"..")
            return QStringLiteral("远程文件夹的名字不能是“.”或“..”。");
    }
    return QString();
}

} // namespace

CloudSettings CloudSettings::Read(const QString& programFolder, FileResult* loaded)
{
    CloudSettings settings;
    CKeyFile file;
    const FileResult result = file.Load(SettingsPath(programFolder));
    if (loaded)
        *loaded = result;
    if (!result)
        return settings;
    // A rejected value leaves the member's default in place: an empty server, which Problem() then
    // reports, or the default folder below.
    if (const QString server = ReadValue(file, kServer); ServerProblem(server).isEmpty())
        settings.server = server;
    settings.user = ReadValue(file, kUser);
    if (const QString folder = ReadValue(file, kFolder); FolderProblem(folder).isEmpty())
        settings.folder = folder;
    bool ok = false;
    const int keep = ReadValue(file, kKeep).toInt(&ok);
    // toInt fails on words and on an empty value, and 0 or 1000 fail the range; in each case keep
    // stays at its default of 30.
    if (ok && keep >= kMinKeep && keep <= kMaxKeep)
        settings.keep = keep;
    settings.autoBackup = ReadValue(file, kAuto) == u"1";
    if (const QString pin = ReadValue(file, kPin); IsPinnedKey(pin))
        settings.pinnedKey = pin;
    return settings;
}

FileResult CloudSettings::Write(const QString& programFolder) const
{
    const QString path = SettingsPath(programFolder);
    QByteArray old;
    // Read only to learn whether the file can be read: the text below is built from the members
    // alone, not from the old bytes.
    if (const FileResult readable = ReadWholeFile(path, old); !readable)
        return FileResult::Failure(path, readable.message +
                                             QStringLiteral("；为免丢掉其中的设置，不覆盖它"));
    // Empty values are left out rather than written as empty lines, which the reader skips.
    QString text;
    if (const QString value = OneLine(server); !value.isEmpty())
        text += Entry(kServer, value);
    if (const QString value = OneLine(user); !value.isEmpty())
        text += Entry(kUser, value);
    if (const QString value = OneLine(folder); !value.isEmpty())
        text += Entry(kFolder, value);
    // Clamped here, where Read would discard: a keep of 1000 is written as 999 and comes back as
    // 999, not as the default 30.
    text += Entry(kKeep, QString::number(qBound(kMinKeep, keep, kMaxKeep)));
    text += Entry(kAuto, autoBackup ? QStringLiteral("1") : QStringLiteral("0"));
    if (IsPinnedKey(pinnedKey))
        text += Entry(kPin, pinnedKey);
    return WriteTextFile(path, text);
}

QString CloudSettings::Problem() const
{
    const QString problem = ServerProblem(server);
    return problem.isEmpty() ? FolderProblem(folder) : problem;
}

QString CloudSettings::FolderUrl() const
{
    if (!Problem().isEmpty())
        return QString();
    const QUrl url(server.trimmed(), QUrl::TolerantMode);
    // The address may come typed in plain characters or copied already encoded: decoded first,
    // each segment is encoded exactly once.
    const QStringList segments =
        FolderSegments(url.path(QUrl::FullyDecoded)) + FolderSegments(folder.trimmed());
    QString address = QString::fromLatin1(
        url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded());
    for (const QString& segment : segments)
        address += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return address + u'/';
}

bool CloudSettings::MakeAccount(const QString& password, DavAccount& account,
                                QString& problem) const
{
    // Also clears an older text on success; on failure account is left untouched.
    problem = Problem();
    if (!problem.isEmpty())
        return false;
    account = DavAccount{FolderUrl(), OneLine(user), password, pinnedKey};
    return true;
}

bool CloudSettings::IsPlainHttp(const QString& server)
{
    return server.trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

bool CloudSettings::IsPinnedKey(const QString& key)
{
    if (!key.startsWith(kPinPrefix))
        return false;
    // Without this option, characters outside the Base64 alphabet would be skipped and a mistyped
    // key could still pass. The 32 bytes asked for below are the length of a SHA-256 hash, 44
    // characters with padding.
    const auto decoded = QByteArray::fromBase64Encoding(key.mid(kPinPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32;
}
