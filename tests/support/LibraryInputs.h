#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Library files as a writer's machine holds them: Chinese names (a few with characters that
// only GB18030 can store), ids and timestamps in their real forms. The same seed gives the
// same files, so runs compare.
namespace LibraryInputs
{

// The lines of xsdata/xs.ini for this many novels, each "name TAB id TAB created TAB modified
// TAB" without its CR LF.
QStringList IndexLines(int novels);

// The lines of a sectionlist.ini with this many chapters, each "name TAB chapter id" without
// its CR LF; the first chapter has a first-chapter id, the others added-chapter ids.
QStringList ChapterListLines(int chapters);

// A novel id of the program's form, for the folder that holds the chapter list.
QString NovelId();

// The file bytes: every line followed by CR LF, encoded as the program writes its files.
QByteArray FileBytes(const QStringList& lines);

// A chapter text of about this many bytes in its file: paragraphs of Chinese prose with their
// full-width indent, "\n" between them as the editor holds them.
QString ChapterText(qsizetype fileBytes);

// A novel folder as the program writes it (info file, notebooks, chapter list), with this many
// chapters: the first holds firstText, the others a short paragraph (or otherText when given).
// Only the files the editor reads when it opens the novel are written through the store; the
// other chapters are plain writes, since syncing thousands of files would take minutes and time
// nothing.
FileResult WriteNovel(const QString& programFolder, const QString& id, const QString& name,
                      int chapters, const QString& firstText, const QString& otherText = {});

} // namespace LibraryInputs
