#include "base/TokenList.h"

#include "base/TextLines.h"

int CTokenList::Split(QStringView text, QChar delimiter, bool trim)
{
    m_tokens.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(delimiter, start);
        if (end < 0)
            break;
        const QStringView piece = text.mid(start, end - start);
        m_tokens.append(trim ? TrimAsciiBlanks(piece) : piece.toString());
        start = end + 1;
    }
    return Count();
}
