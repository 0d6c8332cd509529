#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Small file helpers for tests: fixtures are compared and written as raw bytes, never through
// the code under test.
namespace TestFiles
{

inline QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QString Fixture(const QString& relative)
{
    return QStringLiteral(SCRIBORA_TEST_DATA "/") + relative;
}

// GBK bytes of a text written here as UTF-8, produced by Qt's own ICU-backed GBK codec rather
// than by the program's codec.
QByteArray Gbk(const char* utf8);

} // namespace TestFiles
