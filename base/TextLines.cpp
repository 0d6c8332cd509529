#include "base/TextLines.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"

namespace
{

bool IsAsciiBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

char16_t FoldAscii(char16_t u)
{
    return (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
}

bool EqualsIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode()))
            return false;
    }
    return true;
}

QStringView TrimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsAsciiBlank(text[begin]))
        ++begin;
    while (end > begin && IsAsciiBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString TrimAsciiBlanks(QStringView text)
{
    return TrimmedView(text).toString();
}

int CTextLines::Load(const QString& path)
{
    m_text.clear();
    m_length = 0;
    m_position = 0;
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes))
        return 1;
    const qsizetype nul = bytes.indexOf('\0');
    m_text = TextCodec::Decode(nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul));
    m_length = m_text.size();
    return 0;
}

void CTextLines::SetText(const QString& text)
{
    m_text = text;
    m_length = text.size();
    m_position = 0;
}

int CTextLines::NextLine(QString& out)
{
    QStringView line;
    if (NextLine(line) != 0)
        return 1;
    out = line.toString();
    return 0;
}

int CTextLines::NextLine(QStringView& out)
{
    const qsizetype size = m_text.size();
    if (m_position >= size)
        return 1;
    // Library searches rather than a loop over every character: the line ends at the first CR
    // or LF, and the CR is looked for only before the LF so that neither search runs far.
    const QStringView rest = QStringView(m_text).mid(m_position);
    qsizetype length = rest.indexOf(u'\n');
    if (length < 0)
        length = rest.size();
    const qsizetype cr = rest.first(length).indexOf(u'\r');
    if (cr >= 0)
        length = cr;
    out = TrimmedView(rest.first(length));
    const QChar* data = m_text.constData();
    qsizetype end = m_position + length;
    while (end < size && (data[end] == u'\r' || data[end] == u'\n'))
        ++end;
    m_position = end;
    return 0;
}

int CTextLines::FindLine(const QString& key, QString& out)
{
    QString line;
    while (NextLine(line) == 0) {
        if (EqualsIgnoringAsciiCase(line, key)) {
            out = line;
            return 0;
        }
    }
    return 1;
}

int CTextLines::NextValueLine(QString& out)
{
    QString line;
    while (NextLine(line) == 0) {
        if (!line.startsWith(QLatin1String("//"))) {
            out = line;
            return 0;
        }
    }
    return 1;
}

void CTextLines::AppendLine(const QString& line)
{
    m_text += line;
    m_text += QLatin1String("\r\n");
}

FileResult CTextLines::Save(const QString& path) const
{
    return WriteTextFile(path, m_text);
}
