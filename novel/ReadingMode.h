#pragma once

#include "novel/ReadingSettings.h"

#include <QObject>

// The reading theme and typewriter scrolling that every text box of one program folder
// follows: a change applies at once to every open page and notes window, and is stored.
class CReadingMode : public QObject
{
    Q_OBJECT
public:
    // The settings of a program folder (ends with "/"), read on first use and owned by the
    // application object.
    static CReadingMode* ForFolder(const QString& programFolder);

    explicit CReadingMode(const QString& programFolder, QObject* parent = nullptr);

    const ReadingSettings& Settings() const { return m_settings; }
    // Applies new settings and stores them; the failure when data/reading.ini could not be
    // written (they apply anyway, for this run).
    FileResult SetSettings(const ReadingSettings& settings);

signals:
    void changed(const ReadingSettings& settings);

private:
    QString m_programFolder;
    ReadingSettings m_settings;
};
