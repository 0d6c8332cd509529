#include "uninstall/LogReader.h"

#include <QFile>

int CLogReader::Load(const QString& path)
{
    m_text.clear();
    m_pos = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const qint64 size = file.size();
    if (size < 0)
        return 2;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return 3;
    m_text = text;
    return 0;
}

int CLogReader::ReadLine(QByteArray& line)
{
    line.clear();
    if (m_pos >= m_text.size())
        return 1;
    int end = m_pos;
    while (end < m_text.size() && m_text[end] != '\r' && m_text[end] != '\n')
        ++end;
    line = m_text.mid(m_pos, end - m_pos);
    while (end < m_text.size() && (m_text[end] == '\r' || m_text[end] == '\n'))
        ++end;
    m_pos = end;
    return 0;
}

int CLogReader::FindPrefix(const QByteArray& prefix, QByteArray& line)
{
    while (ReadLine(line) == 0) {
        if (line.startsWith(prefix))
            return 0;
    }
    return 1;
}
