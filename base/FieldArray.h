#pragma once

#include <QString>
#include <QStringList>

// Splits one line into at most 100 fields at a delimiter: adjacent delimiters give an empty
// field, a delimiter at the very end adds none.
class CFieldArray
{
public:
    static constexpr int kCapacity = 100;

    int Split(QStringView text, QChar delimiter);
    int Count() const { return static_cast<int>(m_fields.size()); }
    // Slots past the last split field are empty.
    QString Field(int index) const
    {
        return index >= 0 && index < m_fields.size() ? m_fields[index] : QString();
    }

private:
    QStringList m_fields;
};
