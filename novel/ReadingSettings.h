#pragma once

#include "base/FileResult.h"

#include <QString>

// How the writer's text boxes read, in data/reading.ini: "[THEME]" and the theme's name (浅色,
// 深色 or 护眼), "[TYPEWRITER]" and 1 (on) or 0 (off), each on its own line.
struct ReadingSettings {
    // Light leaves the boxes as the program's skin draws them.
    enum class Theme { Light, Dark, Green };
    static constexpr Theme kThemes[] = {Theme::Light, Theme::Dark, Theme::Green};

    Theme theme = Theme::Light;
    // Keeps the caret's line in the vertical middle of the box.
    bool typewriter = false;

    static QString ThemeName(Theme theme);
    // programFolder ends with "/". 浅色 and off where the file or a value is missing or not valid.
    static ReadingSettings Read(const QString& programFolder);
    FileResult Write(const QString& programFolder) const;
    bool operator==(const ReadingSettings& other) const
    {
        return theme == other.theme && typewriter == other.typewriter;
    }
    bool operator!=(const ReadingSettings& other) const { return !(*this == other); }
};
