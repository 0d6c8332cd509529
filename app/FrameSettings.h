#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

// The main window's rectangle from one run to the next: data/gconfig.dat, 516 bytes — four
// little-endian 32-bit edges (left, top, right, bottom; right and bottom exclusive) and a
// 500-byte reserved text that is written back as it was read.
struct FrameSettings {
    static constexpr int kFileSize = 516;
    static constexpr int kReservedOffset = 16;

    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    QByteArray reserved; // always 500 bytes

    QRect Rect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    void SetRect(const QRect& rect);

    QByteArray ToBytes() const;
};

// The default rectangle for a screen: 1040 by 750 at most, centred.
QRect DefaultFrameRect(const QSize& screen);

// Reads the file (missing or short files fill in defaults) and replaces a rectangle that does
// not suit the screen with the default one.
FrameSettings ReadFrameSettings(const QString& path, const QSize& screen);
FileResult WriteFrameSettings(const QString& path, const FrameSettings& settings);
