/*
 * Holds the current reading settings in memory and writes each change to their file.
 */
#include "novel/ReadingMode.h"

#include "base/FolderShared.h"

CReadingMode* CReadingMode::ForFolder(const QString& programFolder)
{
    return SharedForFolder<CReadingMode>(programFolder);
}

CReadingMode::CReadingMode(const QString& programFolder, QObject* parent)
    : QObject(parent), m_programFolder(programFolder),
      m_settings(ReadingSettings::Read(programFolder))
{
}

FileResult CReadingMode::SetSettings(const ReadingSettings& settings)
{
    // Compared before the assignment, since afterwards the two are equal and changed would not be
    // emitted.
    const bool changedNow = settings != m_settings;
    m_settings = settings;
    const FileResult written = settings.Write(m_programFolder);
    if (changedNow)
        emit changed(m_settings);
    return written;
}
