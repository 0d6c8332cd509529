#pragma once

#include "base/FileResult.h"
#include "novel/CheckLists.h"
#include "novel/WordMatcher.h"

#include <QHash>
#include <QList>
#include <QString>
class CNovelStore;
class CRepeatFinder;
class CWorkProgress;

enum class CheckCategory { Sensitive, Typo, Repetition, Layout };

// One thing the check before publishing found in a chapter.
struct CheckFinding {
    QString chapterId;
    int chapterNumber = 0; // from 1, in list order
    QString chapterName;
    int line = 0; // from 1: the paragraph, as the text box counts them
    qsizetype position = 0;
    qsizetype length = 0;
    CheckCategory category = CheckCategory::Sensitive;
    QString text;       // as the chapter has it
    QString suggestion; // the correction of a typo; a hint, or nothing, otherwise
};
// Moved as bytes when a list of them grows: a long novel can have a million.
Q_DECLARE_TYPEINFO(CheckFinding, Q_RELOCATABLE_TYPE);

struct PublishCheckOptions {
    bool sensitive = true;
    bool typos = true;
    bool repetition = true;
    bool layout = true;
    // How far apart (in characters) a repeated word still counts as repeated.
    int repeatDistance = 50;
    static constexpr int kMinDistance = 5;
    static constexpr int kMaxDistance = 2000;
};

// The check a writer runs before posting chapters to a site: sensitive words from their own
// list, common misspellings, repetition, and layout faults. The word lists are compiled once,
// so one check covers any number of chapters at the cost of a single pass over each.
class CPublishCheck
{
public:
    CPublishCheck(const PublishCheckOptions& options, const CheckLists::Lists& lists);

    // The findings of one chapter text, in text order; the chapter fields are left empty.
    QList<CheckFinding> CheckText(QStringView text) const;

    // Chapters first..last (from 1; last 0 means to the end) in list order; with onlyOpen,
    // just the chapters open holds. open holds texts newer than the files (chapter id -> text,
    // as the editor shows it). Chapters that cannot be read are reported in failures and
    // skipped. progress counts chapters; a cancel returns what was found so far.
    struct Scope {
        int first = 1;
        int last = 0;
        bool onlyOpen = false;
    };
    QList<CheckFinding> CheckNovel(const CNovelStore& store, const QString& novelId,
                                   const QHash<QString, QString>& open, const Scope& scope,
                                   QList<FileResult>* failures = nullptr,
                                   CWorkProgress* progress = nullptr) const;

    static QString CategoryName(CheckCategory category);

private:
    // Adds a chapter's findings to found, in text order.
    void Check(QStringView text, CRepeatFinder& repeats, QList<CheckFinding>& found) const;
    void AddSensitive(QStringView text, QList<CheckFinding>& found) const;
    void AddTypos(QStringView text, QList<CheckFinding>& found) const;
    // runs gets where the repeated words end and the repeated openings begin.
    void AddRepeats(QStringView text, CRepeatFinder& repeats, QList<CheckFinding>& found,
                    QList<qsizetype>& runs) const;
    void AddLayout(QStringView text, QList<CheckFinding>& found) const;

    PublishCheckOptions m_options;
    CheckLists::Lists m_lists;
    QStringList m_sensitiveHints; // "词表：" and the word, made once
    CWordMatcher m_sensitive;
    CWordMatcher m_typos;
};
