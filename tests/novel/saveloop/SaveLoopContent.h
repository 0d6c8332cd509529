#pragma once

#include "novel/EditorSettings.h"
#include "novel/NovelStore.h"

#include <QString>

// What the save loop writes in each generation, so that the kill test can tell for every file
// which generation it holds and whether it holds all of it.
namespace SaveLoopContent
{

constexpr int kChapters = 500;

inline QString NovelId()
{
    return QStringLiteral("2014-5-3-9-7-21-18467");
}

inline QString ChapterId(int k)
{
    return QStringLiteral("2014-5-3-9-7-21-%1-%2").arg(k * 7).arg(k);
}

inline QString NovelName(int gen)
{
    return QStringLiteral("压力测试 第%1代").arg(gen);
}

inline QString ChapterName(int k, int gen)
{
    return QStringLiteral("第%1章 第%2代").arg(k + 1).arg(gen);
}

// Chapters of different sizes, a few bytes to some tens of kilobytes.
inline QString ChapterText(int k, int gen)
{
    const QString line = QStringLiteral("第%1章的正文，第%2代。").arg(k + 1).arg(gen);
    QStringList lines;
    for (int i = 0; i < 1 + (k * 37 + gen) % 300; ++i)
        lines.append(line);
    return lines.join(u'\n');
}

inline QString NotebookText(int which, int gen)
{
    return QStringLiteral("资料%1\n第%2代").arg(which).arg(gen);
}

inline int AutoSaveMinutes(int gen)
{
    return gen % 60;
}

inline LogFont Font(int gen)
{
    LogFont font = LogFont::Default(96);
    font.height = -(10 + gen % 50);
    font.weight = 400 + gen % 500;
    return font;
}

} // namespace SaveLoopContent
