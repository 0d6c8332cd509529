#pragma once

#include "controls/ControlStyle.h"

#include <QMap>
#include <QWidget>

class CSkinButton;
class CTabBar;
class QLineEdit;

// The painted band at the top of the main frame: the row of icon buttons, the address box
// pieces (laid out but kept hidden) and, below the row, the tab strip. Clicks leave the band
// as commandRequested with the command id; Enter in the address box requests
// CommandId::OpenAddress like the "打开" button.
class CSkinToolBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBandHeight = 58;
    static constexpr int kRowHeight = 32;

    explicit CSkinToolBar(QWidget* parent = nullptr);

    void SetControlStyle(const ControlStyle& style);

    CTabBar* TabBar() const { return m_tabBar; }
    // The hidden address box, made on the first call.
    QLineEdit* AddressEdit();
    // The address box's text, kept until the box is made.
    void SetAddressText(const QString& text);
    // The button made for a command id (for the box pieces "L", "T", "B": see PieceButton).
    CSkinButton* Button(int commandId) const { return m_buttons.value(commandId); }
    // "L", "T" or "B", which share one id.
    CSkinButton* PieceButton(const QString& name) const;

    // Places the children for a frame client width (the band spans the frame).
    void LayoutBand(int frameWidth);

    QSize sizeHint() const override;

signals:
    void commandRequested(int commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CSkinButton* AddButton(const QString& text, int commandId);
    CSkinButton* AddIcon(const QString& text, int commandId, int normalId, int hotId,
                         const QString& tip);

    ControlStyle m_look;
    QMap<int, CSkinButton*> m_buttons;
    CSkinButton* m_left = nullptr;
    CSkinButton* m_top = nullptr;
    CSkinButton* m_bottom = nullptr;
    QLineEdit* m_address = nullptr;
    QString m_addressText;
    QRect m_addressRect;
    CTabBar* m_tabBar = nullptr;
};
