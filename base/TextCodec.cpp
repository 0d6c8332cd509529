#include "base/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextCodec
{

QString Decode(QByteArrayView bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QByteArray Encode(QStringView text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString ToCrLf(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\n' && (i == 0 || p[i - 1] != u'\r'))
            out.append(u'\r');
        out.append(p[i]);
    }
    return out;
}

QString FromCrLf(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

} // namespace TextCodec
