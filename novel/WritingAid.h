#pragma once

#include "novel/WritingAidSettings.h"

#include <QObject>

// The writing aids' switches that every text box of one program folder follows: a change
// applies at once to every open page and notes window, and is stored.
class CWritingAid : public QObject
{
    Q_OBJECT
public:
    // The switches of a program folder (ends with "/"), read on first use and owned by the
    // application object.
    static CWritingAid* ForFolder(const QString& programFolder);

    explicit CWritingAid(const QString& programFolder, QObject* parent = nullptr);

    const WritingAidSettings& Settings() const { return m_settings; }
    // Applies new switches and stores them; false when data/writingaid.ini could not be
    // written (they apply anyway, for this run).
    FileResult SetSettings(const WritingAidSettings& settings);

signals:
    void changed(const WritingAidSettings& settings);

private:
    QString m_programFolder;
    WritingAidSettings m_settings;
};
