#include "novel/CheckLists.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "base/Utf8.h"

#include <QFile>

namespace
{

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// Lines worth reading: trimmed, neither blank nor a "#" comment.
QStringList ListLines(const QString& text)
{
    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView word = line.trimmed();
        if (!word.isEmpty() && !word.startsWith(u'#'))
            lines.append(word.toString());
    }
    return lines;
}

} // namespace

namespace CheckLists
{

QString SensitivePath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/sensitive.txt");
}

QString TyposPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/typos.txt");
}

FileResult ReadListFile(const QString& path, ListFile& file)
{
    file = ListFile();
    QByteArray bytes;
    const FileResult read = ReadWholeFile(path, bytes);
    if (!read || read.missing)
        return read;
    file.crlf = bytes.contains("\r\n") || !bytes.contains('\n');
    if (IsValidUtf8(bytes)) {
        file.encoding =
            bytes.startsWith(kBom) ? ListFile::Encoding::Utf8Bom : ListFile::Encoding::Utf8;
        if (file.encoding == ListFile::Encoding::Utf8Bom)
            bytes.remove(0, kBom.size());
        file.text = QString::fromUtf8(bytes);
    } else {
        file.text = TextCodec::Decode(bytes);
    }
    file.text = TextCodec::FromCrLf(file.text);
    return read;
}

FileResult WriteListFile(const QString& path, const ListFile& file)
{
    const QString text = file.crlf ? TextCodec::ToCrLf(file.text) : file.text;
    switch (file.encoding) {
    case ListFile::Encoding::Utf8Bom:
        return WriteWholeFile(path, kBom + text.toUtf8());
    case ListFile::Encoding::Utf8:
        return WriteWholeFile(path, text.toUtf8());
    case ListFile::Encoding::Gb18030:
        break;
    }
    return WriteTextFile(path, text);
}

QStringList SensitiveWords(const QString& text)
{
    return ListLines(text);
}

QList<Typo> ParseTypos(const QString& text, int* skipped)
{
    QList<Typo> typos;
    int bad = 0;
    for (const QString& line : ListLines(text)) {
        const qsizetype arrow = line.indexOf(u'→');
        const QString wrong = arrow < 0 ? QString() : line.left(arrow).trimmed();
        const QString right = arrow < 0 ? QString() : line.mid(arrow + 1).trimmed();
        if (wrong.isEmpty() || right.isEmpty() || wrong == right) {
            ++bad;
            continue;
        }
        typos.append({wrong, right});
    }
    if (skipped)
        *skipped = bad;
    return typos;
}

QList<Typo> ShippedTypos()
{
    QFile file(QStringLiteral(":/scribora/check/typos.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseTypos(QString::fromUtf8(file.readAll()));
}

Lists Load(const QString& programFolder, QList<FileResult>* failures)
{
    Lists lists;
    const auto read = [failures](const QString& path) {
        ListFile file;
        const FileResult result = ReadListFile(path, file);
        if (!result && failures)
            failures->append(result);
        return file.text;
    };
    lists.sensitive = SensitiveWords(read(SensitivePath(programFolder)));
    lists.typos = ParseTypos(read(TyposPath(programFolder))) + ShippedTypos();
    return lists;
}

} // namespace CheckLists
