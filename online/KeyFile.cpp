#include "online/KeyFile.h"

FileResult CKeyFile::Load(const QString& path)
{
    return m_lines.Load(path);
}

void CKeyFile::SetText(const QString& text)
{
    m_lines.SetText(text);
}

QString CKeyFile::GetValue(const QString& key)
{
    m_lines.Rewind();
    QString line;
    if (!m_lines.FindLine(key, line) || !m_lines.NextValueLine(line))
        return QString();
    return line;
}

QStringList CKeyFile::GetList(const QString& beginKey, const QString& endMarker, int max)
{
    QStringList entries;
    m_lines.Rewind();
    QString line;
    if (!m_lines.FindLine(beginKey, line))
        return entries;
    while (entries.size() < max && m_lines.NextValueLine(line) && line != endMarker)
        entries.append(line);
    return entries;
}

bool CKeyFile::HasKey(const QString& key)
{
    m_lines.Rewind();
    QString line;
    return m_lines.FindLine(key, line);
}
