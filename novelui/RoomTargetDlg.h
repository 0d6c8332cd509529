#pragma once

#include "novel/RoomSettings.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

// Asks what the writing room holds the writer to (字 to write, minutes to stay, or both) and how
// wide its text column is.
class CRoomTargetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CRoomTargetDlg(const RoomSettings& settings, QWidget* parent = nullptr);

    RoomSettings Settings() const;

private:
    void UnitChosen();
    void Check();

    QSpinBox* m_words;
    QSpinBox* m_minutes;
    QSpinBox* m_width;
    QComboBox* m_unit;
    QPushButton* m_ok;
};
