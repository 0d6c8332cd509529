#include "uninstall/UninstallText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace UninstallText
{

QString Decode(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder(bytes);
}

QByteArray Encode(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

QString AsciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lower;
}

bool EqualsIgnoringAsciiCase(const QString& a, const QString& b)
{
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

QList<QByteArray> SplitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace UninstallText
