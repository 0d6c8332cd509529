#include "base/FieldArray.h"

int CFieldArray::Split(QStringView text, QChar delimiter)
{
    m_fields.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(delimiter, start);
        if (end < 0) {
            m_fields.append(text.mid(start).toString());
            break;
        }
        m_fields.append(text.mid(start, end - start).toString());
        start = end + 1;
        if (m_fields.size() == kCapacity)
            break;
    }
    return Count();
}
