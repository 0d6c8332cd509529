#pragma once

#include <QByteArray>

// Reader of the installer's install.log: the whole file in memory, handed out line by line.
// Lines end at CR, LF or a run of them.
class CLogReader
{
public:
    // 0 when read; 1 when the file cannot be opened, 2 when its size cannot be read, 3 when
    // reading fails.
    int Load(const QString& path);
    // The next line into line; 1 at the end of the text, 0 otherwise.
    int ReadLine(QByteArray& line);
    // Reads lines until one begins with prefix (case-sensitive): 0 with that line, 1 at the end.
    int FindPrefix(const QByteArray& prefix, QByteArray& line);

private:
    QByteArray m_text;
    int m_pos = 0;
};
