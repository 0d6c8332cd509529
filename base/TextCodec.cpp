#include "base/TextCodec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>
#include <vector>

namespace TextCodec
{

namespace
{

constexpr char kCodec[] = "GB18030";
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kEuro = 0x20AC;

// Without the codec every file would read and write as empty text, so the program must not run.
void RequireCodec()
{
    static const bool available = [] {
        if (!QStringDecoder(kCodec).isValid() || !QStringEncoder(kCodec).isValid())
            qFatal("The GB18030 text codec is not available (Qt was built without ICU); "
                   "Scribora cannot read or write a library without it.");
        return true;
    }();
    Q_UNUSED(available);
}

bool IsLead(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool IsDigit(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

// Length of the valid GB18030 character at bytes[i], or 0 when the byte starts none. Four-byte
// codes are valid in the two ranges GB18030 assigns: the rest of the BMP and the supplementary
// planes.
int ValidLength(const unsigned char* p, qsizetype left)
{
    if (p[0] < 0x80)
        return 1;
    if (!IsLead(p[0]) || left < 2)
        return 0;
    if ((p[1] >= 0x40 && p[1] <= 0x7E) || (p[1] >= 0x80 && p[1] <= 0xFE))
        return 2;
    if (!IsDigit(p[1]) || left < 4 || !IsLead(p[2]) || !IsDigit(p[3]))
        return 0;
    const long linear =
        (p[0] - 0x81) * 12600L + (p[1] - 0x30) * 1260L + (p[2] - 0x81) * 10L + (p[3] - 0x30);
    return (linear <= 39419 || (linear >= 189000 && linear <= 1237575)) ? 4 : 0;
}

// The careful decoder, for bytes the library decoder found fault with: valid runs go through
// the library, every other byte is kept as its escape.
QString DecodeDamaged(QByteArrayView bytes, bool* exact)
{
    QStringDecoder decoder(kCodec, QStringDecoder::Flag::Stateless);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < n) {
        const int length = ValidLength(p + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        out += decoder.decode(bytes.sliced(runStart, i - runStart));
        if (p[i] == 0x80) {
            out += QChar(kEuro);
            if (exact)
                *exact = false;
        } else {
            out += QChar(char16_t(kEscapeBase + p[i]));
        }
        runStart = ++i;
    }
    out += decoder.decode(bytes.sliced(runStart));
    return out;
}

bool IsHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// For a text holding lone surrogates: escapes become their bytes again; any other lone
// surrogate (never made by Decode) is written as U+FFFD. An escaped byte that would start a valid
// character with the bytes after it can only follow an edit (Decode escapes no such byte); it is
// written as U+FFFD too, so that it does not swallow the edited text.
QByteArray EncodeEscapes(QStringView text)
{
    QStringEncoder encoder(kCodec, QStringEncoder::Flag::Stateless);
    const QByteArray replacement = encoder.encode(QStringView(u"\uFFFD"));
    QList<qsizetype> escapes;
    QByteArray out;
    out.reserve(text.size() * 2);
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = text[i].unicode();
        if (IsHigh(u) && i + 1 < n && IsLow(text[i + 1].unicode())) {
            i += 2;
            continue;
        }
        if (!IsHigh(u) && !IsLow(u)) {
            ++i;
            continue;
        }
        out += encoder.encode(text.sliced(runStart, i - runStart));
        if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            escapes.append(out.size());
            out += char(u - kEscapeBase);
        } else {
            out += replacement;
        }
        runStart = ++i;
    }
    out += encoder.encode(text.sliced(runStart));
    // From the end, so that each check sees the bytes that are finally written after it.
    for (auto at = escapes.crbegin(); at != escapes.crend(); ++at) {
        const auto* p = reinterpret_cast<const unsigned char*>(out.constData()) + *at;
        if (ValidLength(p, out.size() - *at) > 0)
            out.replace(*at, 1, replacement);
    }
    return out;
}

} // namespace

QString Decode(QByteArrayView bytes, bool* exact)
{
    RequireCodec();
    if (exact)
        *exact = true;
    // Most files are valid: one pass through the library decoder, which reports any fault.
    QStringDecoder decoder(kCodec, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return DecodeDamaged(bytes, exact);
}

QByteArray Encode(QStringView text)
{
    RequireCodec();
    QStringEncoder encoder(kCodec, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    return EncodeEscapes(text);
}

QString ToCrLf(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    qsizetype start = 0;
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', start)) {
        out.append(text.sliced(start, lf - start)).append(QLatin1String("\r\n"));
        start = lf + 1;
    }
    out.append(text.sliced(start));
    return out;
}

QString FromCrLf(QStringView text)
{
    QString out = text.toString();
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

qsizetype FileByteCount(QStringView text)
{
    RequireCodec();
    // Which characters of the basic plane GB18030 writes in four bytes; the rest beyond ASCII
    // take two. Found once by encoding the whole plane, so counting never encodes.
    static const std::vector<bool> fourBytes = [] {
        std::vector<bool> four(0x10000, false);
        QString plane;
        plane.reserve(0x10000);
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (!IsHigh(char16_t(c)) && !IsLow(char16_t(c)))
                plane.append(QChar(char16_t(c)));
        }
        QStringEncoder encoder(kCodec, QStringEncoder::Flag::Stateless);
        const QByteArray bytes = encoder.encode(plane);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        qsizetype at = 0;
        for (const QChar c : plane) {
            const bool isFour = at + 1 < bytes.size() && IsDigit(p[at + 1]);
            four[c.unicode()] = isFour;
            at += isFour ? 4 : 2;
        }
        return four;
    }();
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes += u == u'\n' ? 2 : 1;
        } else if (IsHigh(u) && i + 1 < n && IsLow(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            // Escaped bytes of a damaged file: the exact count is the encoder's.
            return Encode(text).size() + text.count(u'\n');
        } else {
            bytes += fourBytes[u] ? 4 : 2;
        }
    }
    return bytes;
}

} // namespace TextCodec
