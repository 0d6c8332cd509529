#pragma once

#include "controls/ControlStyle.h"

#include <QAbstractButton>
#include <QBasicTimer>
#include <QColor>

// The program's owner-drawn push button. A style number picks the drawing: a skin push button
// with a centred caption (1), a red block (3), a centred picture (4), an icon with an optional
// caption (41), or an edge piece of a framed box (51 upper, 52 lower). The button looks hot
// while the cursor is over it or while it is pressed.
class CSkinButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Style {
        SkinPush = 1,
        RedBlock = 3,
        Picture = 4,
        Icon = 41,
        StripUpper = 51,
        StripLower = 52
    };
    enum State { Normal = 0, Hot = 2 };

    explicit CSkinButton(const QString& text = QString(), QWidget* parent = nullptr);

    // Style 4: a picture of the given size (-1: the button's width or height), with the picture
    // ids for the normal, hot and disabled look (disabledId 0 uses hotId) and a tool-tip.
    void SetBitmapButton(int imageWidth, int imageHeight, int normalId, int hotId, int disabledId,
                         const QString& tipText);
    // As SetBitmapButton, then style 41: the picture at the top, the caption under it unless the
    // caption contains "noshow".
    void SetIconButton(int imageWidth, int imageHeight, int normalId, int hotId, int disabledId,
                       const QString& tipText);
    // Style 51 or 52 with the colour of its line.
    void SetStripStyle(int style, const QColor& color);

    void SetStyle(int style);
    int GetStyle() const { return m_style; }
    int GetState() const { return m_state; }
    void SetControlStyle(const ControlStyle& style);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void SetState(int state);
    int CurrentPicture() const;
    void PaintSkinPush(QPainter& p);
    void PaintPicture(QPainter& p);
    void PaintIcon(QPainter& p);
    void PaintStrip(QPainter& p);

    QColor m_stripColor;
    int m_stripKind = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_style = SkinPush;
    int m_normalId = 0;
    int m_hotId = 0;
    int m_disabledId = 0;
    int m_state = Normal;
    // Some windows get no further mouse event once the cursor has left quickly; this timer
    // notices the cursor outside and restores the normal look.
    QBasicTimer m_hoverTimer;
    ControlStyle m_look;
};
