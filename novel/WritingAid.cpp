/*
 * Holds one folder's writing aid switches in memory, stores each new set and tells listeners when
 * it differs from the last.
 */
#include "novel/WritingAid.h"

#include "base/FolderShared.h"

CWritingAid* CWritingAid::ForFolder(const QString& programFolder)
{
    return SharedForFolder<CWritingAid>(programFolder);
}

CWritingAid::CWritingAid(const QString& programFolder, QObject* parent)
    : QObject(parent), m_programFolder(programFolder),
      m_settings(WritingAidSettings::Read(programFolder))
{
}

FileResult CWritingAid::SetSettings(const WritingAidSettings& settings)
{
    // Compared before the assignment, since afterwards the two are equal.
    const bool changedNow = settings != m_settings;
    m_settings = settings;
    const FileResult written = settings.Write(m_programFolder);
    // Sent even when the write failed.
    if (changedNow)
        emit changed(m_settings);
    return written;
}
