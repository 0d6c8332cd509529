#include "controls/ShortenText.h"

#include "base/TextCodec.h"

namespace
{

// Length of the GB18030 character that starts at bytes[i]: ASCII is one byte, a four-byte
// sequence has a digit as its second byte, everything else is a two-byte GBK pair.
int CharLength(const QByteArray& bytes, qsizetype i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80)
        return 1;
    if (i + 1 < bytes.size()) {
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second >= 0x30 && second <= 0x39)
            return 4;
    }
    return 2;
}

} // namespace

QString ShortenText(const QString& text, int maxBytes)
{
    const QByteArray bytes = TextCodec::Encode(text);
    if (bytes.size() <= maxBytes)
        return text;
    // In qsizetype: maxBytes - 2 overflows int for the smallest limits.
    const qsizetype budget = qsizetype(maxBytes) - 2;
    qsizetype used = 0;
    while (used < bytes.size() && used < budget)
        used += CharLength(bytes, used);
    if (used > bytes.size())
        used = bytes.size();
    return TextCodec::Decode(QByteArrayView(bytes.constData(), used)) + QStringLiteral("..");
}
