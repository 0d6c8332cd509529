#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace Fuzz
{

const QString& Scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/scribora-fuzz-XXXXXX"));
    static const QString path = dir.path() + u'/';
    if (!dir.isValid())
        Fail("no scratch folder");
    return path;
}

QString FreshFolder(const QString& name)
{
    const QString path = Scratch() + name + u'/';
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path))
        Fail("cannot make a scratch folder", path);
    return path;
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write a scratch file", path);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

QString FirstDifference(const QString& expected, const QString& actual)
{
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    const auto around = [at](const QString& text) {
        QString hex;
        for (qsizetype i = qMax<qsizetype>(0, at - 4); i < qMin(text.size(), at + 8); ++i)
            hex += QString::number(text[i].unicode(), 16) + u' ';
        return hex;
    };
    return QStringLiteral("at %1 of %2/%3: expected [%4] got [%5]")
        .arg(at)
        .arg(expected.size())
        .arg(actual.size())
        .arg(around(expected), around(actual));
}

void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, qUtf8Printable(detail));
    std::abort();
}

} // namespace Fuzz
