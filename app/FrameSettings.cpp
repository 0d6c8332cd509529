/*
 * Turns the window's rectangle into a fixed 516-byte record and back. Reading lays the file over a
 * default record, decodes the edges and swaps in the centred rectangle when they don't suit the
 * screen. Writing encodes the edges and puts the reserved bytes back behind them.
 */
#include "app/FrameSettings.h"

#include "base/AtomicFile.h"

#include <QtEndian>
#include <cstring>

namespace
{

constexpr int kReservedSize = FrameSettings::kFileSize - FrameSettings::kReservedOffset;

QByteArray FreshReserved()
{
    QByteArray reserved(kReservedSize, '\0');
    // Copies three characters; the zero fill ends the text.
    std::memcpy(reserved.data(), "C:\\", 3);
    return reserved;
}

} // namespace

void FrameSettings::SetRect(const QRect& rect)
{
    // The far edges are exclusive: left 100 and width 1040 store 1140, where QRect::right() would
    // give 1139. Rect() takes the one off again.
    left = rect.left();
    top = rect.top();
    right = rect.left() + rect.width();
    bottom = rect.top() + rect.height();
}

QByteArray FrameSettings::ToBytes() const
{
    QByteArray bytes(kFileSize, '\0');
    qToLittleEndian<qint32>(left, bytes.data());
    qToLittleEndian<qint32>(top, bytes.data() + 4);
    qToLittleEndian<qint32>(right, bytes.data() + 8);
    qToLittleEndian<qint32>(bottom, bytes.data() + 12);
    std::memcpy(bytes.data() + kReservedOffset, reserved.constData(),
                static_cast<size_t>(qMin<qsizetype>(reserved.size(), kReservedSize)));
    return bytes;
}

QRect DefaultFrameRect(const QSize& screen)
{
    const int cx = screen.width();
    const int cy = screen.height();
    const int w = qMin(cx, 1040);
    // Keeps 30 pixels of height free. A 1920 by 1080 screen gives 1040 by 750 at left 440, top
    // 150.
    const int h = qMin(cy - 30, 750);
    const int left = (cx - w) / 2;
    const int top = qMax(0, (cy - h - 30) / 2);
    return QRect(left, top, w, h);
}

FrameSettings ReadFrameSettings(const QString& path, const QSize& screen)
{
    // The record stays 516 bytes whatever the file's length, so the decoding below cannot read
    // past it. A 10-byte file replaces just the first 10 bytes.
    QByteArray record(FrameSettings::kFileSize, '\0');
    record.replace(FrameSettings::kReservedOffset, kReservedSize, FreshReserved());
    QByteArray file;
    const bool read = ReadWholeFile(path, file).ok;
    if (read)
        record.replace(0, qMin<qsizetype>(file.size(), FrameSettings::kFileSize),
                       file.left(FrameSettings::kFileSize));

    FrameSettings settings;
    settings.left = qFromLittleEndian<qint32>(record.constData());
    settings.top = qFromLittleEndian<qint32>(record.constData() + 4);
    settings.right = qFromLittleEndian<qint32>(record.constData() + 8);
    settings.bottom = qFromLittleEndian<qint32>(record.constData() + 12);
    settings.reserved = record.mid(FrameSettings::kReservedOffset);

    // 64-bit arithmetic: edges from a damaged file must not overflow the checks.
    const qint64 width = qint64(settings.right) - settings.left;
    const qint64 height = qint64(settings.bottom) - settings.top;
    // On a 1920-wide screen a width of 1940 still passes and 1941 does not.
    const bool fits = settings.left >= -10 && settings.top >= -10 &&
                      height <= screen.height() + 20 && width <= screen.width() + 20;
    // An empty or inverted rectangle would give an invisible window.
    if (!read || !fits || width <= 0 || height <= 0)
        settings.SetRect(DefaultFrameRect(screen));
    return settings;
}

FileResult WriteFrameSettings(const QString& path, const FrameSettings& settings)
{
    return WriteWholeFile(path, settings.ToBytes());
}
