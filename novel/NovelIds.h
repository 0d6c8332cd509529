#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <functional>

// Ids of novels and chapters. A novel id names the novel's folder and keys its index row; a
// chapter id names its chapter file. Both are numbers joined by "-", taken from the local time.
namespace NovelIds
{

// Tells whether an id is already in use (its folder or file exists, or a row holds it).
using IdTaken = std::function<bool(const QString&)>;

// "%d-%d-%d-%d-%d-%d": year, month, day, hour, minute, second; every id begins with it.
QString TimeFields(const QDateTime& now);

// "%d-%d-%d-%d-%d-%d-%d": year, month, day, hour, minute, second and a random 0..32767,
// drawn again while taken says the id is in use. Empty only when no free id was found.
QString MakeNovelId(const QDateTime& now, const IdTaken& taken = {});

// "%d-%d-%d-%d-%d-%d-%d": the time and the number of chapters before this one. A new novel has
// exactly one such id, so it cannot repeat within its folder.
QString MakeFirstChapterId(const QDateTime& now, int count);

// "%d-%d-%d-%d-%d-%d-%d-%d": the time, a random 0..32767 and the chapter count, drawn again
// while taken.
QString MakeChapterId(const QDateTime& now, int count, const IdTaken& taken = {});

// A well-formed novel id: seven decimal numbers joined by "-". Only such a name is ever
// treated as a novel folder.
bool IsNovelId(QStringView id);

// A well-formed chapter id: seven (first chapter) or eight decimal numbers joined by "-". Only
// such an id is ever turned into a chapter file name.
bool IsChapterId(QStringView id);

} // namespace NovelIds
