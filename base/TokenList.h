#pragma once

#include <QString>
#include <QStringList>

// Splits a text into the pieces closed by a delimiter; whatever follows the last delimiter is
// not a piece. Used for lists whose every entry ends with its delimiter.
class CTokenList
{
public:
    int Split(QStringView text, QChar delimiter, bool trim);
    int Count() const { return static_cast<int>(m_tokens.size()); }
    QString Token(int index) const
    {
        return index >= 0 && index < m_tokens.size() ? m_tokens[index] : QString();
    }

private:
    QStringList m_tokens;
};
