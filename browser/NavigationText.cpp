#include "browser/NavigationText.h"

#include "base/TextCodec.h"

#include <QStringDecoder>

QString NavigationText(const QByteArray& encodedUrl)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(encodedUrl);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Bytes that are no UTF-8 come from a page in the system code page.
    return utf8.hasError() ? TextCodec::Decode(bytes) : text;
}
