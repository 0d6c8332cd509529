#pragma once

#include "base/FileResult.h"

#include <QString>

// What the writing room asks for, in data/room.ini: "[WORDS]" (字 to write, 0: none), "[MINUTES]"
// (minutes to stay, 0: none), "[WIDTH]" and "[UNIT]" ("chars" or "pixels") of the text column,
// each followed by its value on its own line. The last choice is offered again next time.
struct RoomSettings {
    enum class Unit { Chars, Pixels };

    static constexpr int kMaxWords = 1000000;
    static constexpr int kMaxMinutes = 24 * 60;
    static constexpr int kMinChars = 10;
    static constexpr int kMaxChars = 200;
    static constexpr int kMinPixels = 200;
    static constexpr int kMaxPixels = 8000;
    static constexpr int kDefaultPixels = 720;

    int words = 2000;
    int minutes = 0;
    int width = 36;
    Unit unit = Unit::Chars;

    // A width inside the unit's range; out-of-range widths become the nearest allowed one.
    static int ClampWidth(int width, Unit unit);
    // programFolder ends with "/". Defaults where the file or a value is missing or not valid.
    static RoomSettings Read(const QString& programFolder);
    FileResult Write(const QString& programFolder) const;
    bool operator==(const RoomSettings& other) const
    {
        return words == other.words && minutes == other.minutes && width == other.width &&
               unit == other.unit;
    }
};
