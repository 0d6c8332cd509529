#pragma once

#include "base/FileResult.h"
#include "novel/NovelStore.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

class CWorkProgress;

struct SearchOptions {
    QString pattern;
    bool regularExpression = false;
    bool matchCase = false;
    // Full-width letters, digits, signs and the ideographic space match their half-width forms.
    bool foldWidth = false;
};

// Where a match lies in one text: its position and length in the text's characters.
struct SearchMatch {
    qsizetype position;
    qsizetype length;
};

// A match in a novel: in a chapter (chapterId set) or a notebook, with the part of its line that
// the list shows. Only that part is kept, so a long paragraph with many matches costs no more
// than its matches.
struct SearchHit {
    // The most of a line that a hit keeps.
    static constexpr qsizetype kShownLine = 200;

    QString chapterId;
    QString chapterName;
    Notebook notebook = Notebook::Story;
    SearchMatch match;
    int lineNumber = 0; // from 1
    // The whole line when it is short, else up to kShownLine characters around the match.
    QString line;
    // The line goes on before or after what line holds.
    bool lineCutBefore = false;
    bool lineCutAfter = false;
};

// Search and replace over texts held as characters, so a character whose GBK bytes end in "\"
// or "|" is matched as the character it is, never by its bytes.
class CNovelSearch
{
public:
    explicit CNovelSearch(const SearchOptions& options);

    // False for an empty pattern or a regular expression that does not compile.
    bool IsValid() const { return m_valid; }
    QString Error() const { return m_error; }

    QList<SearchMatch> Find(const QString& text) const;
    // Each match's replacement: the text itself, or for a regular expression with \1 ... \9
    // and \0 taken from the match.
    QStringList Replacements(const QString& text, const QList<SearchMatch>& matches,
                             const QString& replacement) const;
    // The text with every match replaced; count is the number of matches.
    QString ReplaceAll(const QString& text, const QString& replacement, int* count = nullptr) const;

    // Every chapter in list order, then the six notebooks. open holds texts that are newer than
    // the files (chapter id -> text, as the editor shows it). Chapters that cannot be read are
    // reported in failures and skipped. progress counts chapters and notebooks; a cancel
    // returns the hits found so far.
    QList<SearchHit> SearchNovel(const CNovelStore& store, const QString& novelId,
                                 const QHash<QString, QString>& open,
                                 QList<FileResult>* failures = nullptr,
                                 CWorkProgress* progress = nullptr) const;

    // Full-width forms to half-width, character for character (the length stays the same).
    static QString FoldWidth(QStringView text);

private:
    void AddHits(const QString& text, const QString& chapterId, const QString& chapterName,
                 Notebook notebook, QList<SearchHit>& hits) const;

    SearchOptions m_options;
    QString m_needle;
    QRegularExpression m_expression;
    bool m_valid = false;
    QString m_error;
};
