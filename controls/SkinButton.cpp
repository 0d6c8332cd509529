/*
 * Implements a button that paints its own face in one of several looks chosen by m_style. Mouse
 * events and a repeating timer move m_state between Normal and Hot through SetState, and
 * paintEvent draws from the style and that state. Clicks stay with QAbstractButton, whose handlers
 * each mouse override calls. SetBitmapButton, SetIconButton and SetStripStyle store the ids, sizes
 * or colour their looks are painted with, so call them rather than SetStyle alone for those looks.
 */
#include "controls/SkinButton.h"

#include "controls/SkinPictures.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace
{
// Time between the checks in timerEvent whether the cursor is still over the button.
constexpr int HOVER_INTERVAL_MS = 100;
constexpr int SKIN_WIDTH = 300;
constexpr int SKIN_HEIGHT = 22;
} // namespace

CSkinButton::CSkinButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_look(ControlStyle::Default())
{
    setText(text);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void CSkinButton::SetBitmapButton(int imageWidth, int imageHeight, int normalId, int hotId,
                                  int disabledId, const QString& tipText)
{
    m_imageWidth = imageWidth;
    m_imageHeight = imageHeight;
    m_style = Picture;
    m_normalId = normalId;
    m_hotId = hotId;
    // Without a disabled picture of its own, the button shows the hot one while disabled.
    m_disabledId = disabledId != 0 ? disabledId : hotId;
    setToolTip(tipText);
    update();
}

void CSkinButton::SetIconButton(int imageWidth, int imageHeight, int normalId, int hotId,
                                int disabledId, const QString& tipText)
{
    SetBitmapButton(imageWidth, imageHeight, normalId, hotId, disabledId, tipText);
    // Must follow the call above, which sets Picture. The repaint requested there runs later and
    // already finds Icon.
    m_style = Icon;
}

void CSkinButton::SetStripStyle(int style, const QColor& color)
{
    m_stripColor = color;
    m_stripKind = style;
    m_style = style;
    update();
}

void CSkinButton::SetStyle(int style)
{
    m_style = style;
    update();
}

void CSkinButton::SetControlStyle(const ControlStyle& style)
{
    m_look = style;
    update();
}

QSize CSkinButton::sizeHint() const
{
    // A size of -1 makes PaintPicture use the widget's own size, which is nothing to suggest to a
    // layout, so the hint is at least 1.
    if (m_style == Picture || m_style == Icon)
        return QSize(qMax(m_imageWidth, 1), qMax(m_imageHeight, 1));
    return QSize(fontMetrics().horizontalAdvance(text()) + 24, SKIN_HEIGHT);
}

void CSkinButton::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    // While a mouse button is held, moves also arrive from outside the widget, so the position
    // decides the state.
    const int state = rect().contains(event->position().toPoint()) ? Hot : Normal;
    if (state != m_state) {
        SetState(state);
        m_hoverTimer.start(HOVER_INTERVAL_MS, this);
    }
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (m_state != Hot) {
        SetState(Hot);
        m_hoverTimer.start(HOVER_INTERVAL_MS, this);
    }
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    // A held button keeps its hot look, as it does while pressed with the cursor outside.
    if (!isDown()) {
        m_hoverTimer.stop();
        SetState(Normal);
    }
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        SetState(Hot);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click handler may close the window that holds this button: the look is settled first.
    if (event->button() == Qt::LeftButton)
        SetState(Normal);
    QAbstractButton::mouseReleaseEvent(event);
}

void CSkinButton::timerEvent(QTimerEvent* event)
{
    // The base class runs timers of its own, for instance for auto-repeat, and must receive their
    // events.
    if (event->timerId() != m_hoverTimer.timerId()) {
        QAbstractButton::timerEvent(event);
        return;
    }
    // Catches a cursor that has gone without the look being reset, as leaveEvent does nothing
    // while the button is held. The timer keeps running until a check finds the cursor outside.
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    if (!onScreen.contains(QCursor::pos())) {
        m_hoverTimer.stop();
        SetState(Normal);
    }
}

int CSkinButton::CurrentPicture() const
{
    // Being disabled wins over a hot state that may still be set.
    if (!isEnabled())
        return m_disabledId;
    return m_state == Hot ? m_hotId : m_normalId;
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    switch (m_style) {
    case SkinPush:
        PaintSkinPush(p);
        break;
    case RedBlock:
        p.fillRect(rect(), QColor(255, 0, 0));
        break;
    case Picture:
        PaintPicture(p);
        break;
    case Icon:
        PaintIcon(p);
        break;
    case StripUpper:
    case StripLower:
        PaintStrip(p);
        break;
    default:
        break;
    }
}

void CSkinButton::PaintSkinPush(QPainter& p)
{
    const int w = width();
    const int h = height();
    p.fillRect(rect(), m_look.dialogBack);
    int skin = PictureId::SkinNormal;
    QColor ink(16, 16, 16);
    if (!isEnabled()) {
        skin = PictureId::SkinDisabled;
        ink = QColor(165, 165, 165);
    } else if (m_state == Hot) {
        skin = PictureId::SkinHot;
        ink = QColor(51, 51, 51);
    }
    // Centres the skin vertically: a height of 30 puts it at 4, while a height of 20 gives -1 and
    // cuts a row at top and bottom.
    const int top = (h - SKIN_HEIGHT) / 2;
    const qreal ratio = devicePixelRatioF();
    // Both rounded ends of the skin show on any width: the left half of the button takes the
    // skin's left columns, the rest its right columns. Wider than two skins, the middle of the
    // skin is stretched over the gap so that no hole shows.
    const int half = w / 2;
    // A width of 75 takes skin columns 0 to 36 on the left and 262 to 299 on the right, leaving no
    // gap. A width of 700 takes 300 on each side and leaves a gap of 100.
    const int leftCols = qMin(half, SKIN_WIDTH);
    const int rightCols = qMin(w - half, SKIN_WIDTH);
    SkinPictures::Draw(p, QPoint(0, top), skin, QRect(0, 0, leftCols, SKIN_HEIGHT), ratio);
    SkinPictures::Draw(p, QPoint(w - rightCols, top), skin,
                       QRect(SKIN_WIDTH - rightCols, 0, rightCols, SKIN_HEIGHT), ratio);
    const int gap = w - leftCols - rightCols;
    if (gap > 0) {
        const QPixmap pixmap = SkinPictures::Get(skin, ratio);
        const qreal r = pixmap.devicePixelRatio();
        // The source rectangle counts the pixmap's real pixels, hence the factor r. It is one
        // column wide, at skin column 150.
        p.drawPixmap(QRectF(leftCols, top, gap, SKIN_HEIGHT), pixmap,
                     QRectF(SKIN_WIDTH / 2 * r, 0, 1 * r, SKIN_HEIGHT * r));
    }
    p.setFont(m_look.buttonFont);
    p.setPen(ink);
    p.drawText(QRect(0, top, w, SKIN_HEIGHT), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CSkinButton::PaintPicture(QPainter& p)
{
    p.fillRect(rect(), m_look.pageBack);
    // A stored size of -1 means the full width or height of the widget; any other size is centred
    // in it.
    const int cx = m_imageWidth == -1 ? width() : m_imageWidth;
    const int cy = m_imageHeight == -1 ? height() : m_imageHeight;
    SkinPictures::Draw(p, QPoint((width() - cx) / 2, (height() - cy) / 2), CurrentPicture(),
                       QRect(0, 0, cx, cy), devicePixelRatioF());
}

void CSkinButton::PaintIcon(QPainter& p)
{
    p.fillRect(rect(), m_look.pageBack);
    SkinPictures::Draw(p, QPoint((width() - m_imageWidth) / 2, 1), CurrentPicture(),
                       QRect(0, 0, m_imageWidth, m_imageHeight), devicePixelRatioF());
    // A text containing "noshow" is kept on the button but not painted. A disabled button shows no
    // caption either.
    const bool showCaption = !text().contains(QStringLiteral("noshow"));
    if (showCaption && isEnabled()) {
        p.setFont(m_look.fontNormal);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(QRect(0, height() - 17, width(), 17), Qt::AlignCenter | Qt::TextSingleLine,
                   text());
    }
}

void CSkinButton::PaintStrip(QPainter& p)
{
    const int w = width();
    const int h = height();
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(m_stripColor, 1));
    // With a height of 30, rows 0 to 25 get the page colour, row 26 the line, and rows 27 to 29
    // stay white. The other kind has its line on row 0 and the page colour below it.
    if (m_style == StripUpper) {
        p.fillRect(QRect(0, 0, w, h - 4), m_look.pageBack);
        p.drawLine(0, h - 4, w, h - 4);
    } else {
        p.drawLine(0, 0, w, 0);
        p.fillRect(QRect(0, 1, w, h - 1), m_look.pageBack);
    }
}
