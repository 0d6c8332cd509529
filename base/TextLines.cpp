#include "base/TextLines.h"

#include "base/AtomicFile.h"
#include "base/TextCodec.h"

namespace
{

bool IsBlank(char16_t u)
{
    return u == u' ' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

bool IsBlankOrTab(char16_t u)
{
    return IsBlank(u) || u == u'\t';
}

template <typename Pred> QStringView Trimmed(QStringView text, Pred isBlank)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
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

} // namespace

QString TrimAsciiBlanks(QStringView text)
{
    return Trimmed(text, IsBlankOrTab).toString();
}

QStringView TrimBlanksKeepingTabs(QStringView text)
{
    return Trimmed(text, IsBlank);
}

FileResult CTextLines::Load(const QString& path)
{
    QByteArray bytes;
    const FileResult result = ReadWholeFile(path, bytes);
    SetText(TextCodec::Decode(bytes));
    return result;
}

void CTextLines::SetText(const QString& text)
{
    m_text = text;
    Rewind();
}

void CTextLines::Rewind()
{
    m_position = 0;
    m_nextCr = -1;
    m_nextLf = -1;
}

bool CTextLines::NextRawLine(QStringView& out)
{
    const qsizetype size = m_text.size();
    if (m_position >= size)
        return false;
    const QStringView text(m_text);
    if (m_nextCr < m_position) {
        m_nextCr = text.indexOf(u'\r', m_position);
        if (m_nextCr < 0)
            m_nextCr = size;
    }
    if (m_nextLf < m_position) {
        m_nextLf = text.indexOf(u'\n', m_position);
        if (m_nextLf < 0)
            m_nextLf = size;
    }
    const qsizetype end = qMin(m_nextCr, m_nextLf);
    out = text.sliced(m_position, end - m_position);
    const QChar* data = m_text.constData();
    qsizetype next = end;
    while (next < size && (data[next] == u'\r' || data[next] == u'\n'))
        ++next;
    m_position = next;
    return true;
}

bool CTextLines::NextLine(QStringView& out)
{
    QStringView line;
    if (!NextRawLine(line))
        return false;
    out = TrimBlanksKeepingTabs(line);
    return true;
}

bool CTextLines::NextLine(QString& out)
{
    QStringView line;
    if (!NextLine(line))
        return false;
    out = line.toString();
    return true;
}

bool CTextLines::FindLine(const QString& key, QString& out)
{
    QStringView line;
    while (NextLine(line)) {
        if (EqualsIgnoringAsciiCase(Trimmed(line, IsBlankOrTab), key)) {
            out = Trimmed(line, IsBlankOrTab).toString();
            return true;
        }
    }
    return false;
}

bool CTextLines::NextValueLine(QString& out)
{
    QStringView line;
    while (NextLine(line)) {
        const QStringView value = Trimmed(line, IsBlankOrTab);
        if (!value.startsWith(QLatin1String("//"))) {
            out = value.toString();
            return true;
        }
    }
    return false;
}
