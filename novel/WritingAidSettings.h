#pragma once

#include "base/FileResult.h"

#include <QString>

// The writing aids that change typing, in data/writingaid.ini: "[PAIRS]" (成对标点), "[WIDTH]"
// (中文标点) and "[INDENT]" (段首缩进), each followed by 1 (on) or 0 (off) on its own line. Every
// aid changes what the writer's keys do, so each is off until the writer turns it on.
struct WritingAidSettings {
    bool pairs = false;
    bool width = false;
    bool indent = false;

    bool AnyOn() const { return pairs || width || indent; }
    // programFolder ends with "/". Off where the file or a value is missing or not valid.
    static WritingAidSettings Read(const QString& programFolder);
    FileResult Write(const QString& programFolder) const;
    bool operator==(const WritingAidSettings& other) const
    {
        return pairs == other.pairs && width == other.width && indent == other.indent;
    }
    bool operator!=(const WritingAidSettings& other) const { return !(*this == other); }
};
