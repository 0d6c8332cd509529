#pragma once

#include "base/FileResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

// One kept version of a chapter: its file under data/history/ and when it was saved.
struct HistoryVersion {
    QString path;
    QDateTime time;
    qint64 bytes = 0;
};

struct HistoryLimits {
    int versionsPerChapter = 30;
    qint64 bytesPerNovel = qint64(64) * 1024 * 1024;
};

// Earlier versions of chapters under data/history/<novel id>/<chapter id>/, outside the novel's
// folder. Before a chapter file is replaced, the content it held is kept as a version (a hard
// link to the old file where the file system allows, so keeping costs no copy and no second
// flush); the oldest versions go first once a chapter has too many or the novel's history grows
// too large.
class CChapterHistory
{
public:
    // programFolder ends with "/".
    explicit CChapterHistory(const QString& programFolder, HistoryLimits limits = {});

    QString NovelFolder(const QString& novelId) const;
    // Keeps what chapterPath holds when newBytes differ from it. The ids must be well formed.
    FileResult KeepBefore(const QString& novelId, const QString& chapterId,
                          const QString& chapterPath, const QByteArray& newBytes);
    // Newest first.
    QList<HistoryVersion> Versions(const QString& novelId, const QString& chapterId) const;
    // The chapter text of a version (its first line, the chapter name, left out).
    FileResult ReadVersion(const HistoryVersion& version, QString& text) const;

    // The 字数 shown for a version: characters that are not blank.
    static int CountCharacters(QStringView text);

private:
    QString ChapterFolder(const QString& novelId, const QString& chapterId) const;
    void Rotate(const QString& novelId, const QString& chapterId, const QString& keep);
    qint64 Total(const QString& novelId) const;

    QString m_root;
    HistoryLimits m_limits;
    // Bytes kept per novel, counted once and then kept up to date.
    mutable QHash<QString, qint64> m_totals;
};
