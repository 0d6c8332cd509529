/*
 * Paints the skin's bitmaps in code, each at a fixed logical size, and copies them or parts of
 * them to the screen. A picture id goes through two switches: FixedSize gives the size and Paint
 * chooses the painter, so a painter's coordinates fit only the size listed for its ids. Get paints
 * a picture when QPixmapCache does not hold it and stores the result under id and pixel ratio.
 * Draw takes its pixmap from Get and copies a clipped part. Ids that neither switch names are
 * passed to IconGlyphs.
 */
#include "controls/SkinPictures.h"

#include "controls/ControlStyle.h"
#include "controls/IconGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace
{

const QColor kLine(112, 136, 158);
const QColor kBoxLine(136, 171, 194);

// An id that is neither listed nor an icon gives a default QSize, whose sides of -1 make isEmpty()
// true; Get relies on that to return a null pixmap. A new picture needs a case here as well as in
// Paint.
QSize FixedSize(int id)
{
    using namespace PictureId;
    switch (id) {
    case SkinNormal:
    case SkinHot:
    case SkinDisabled:
        return {300, 22};
    case TabBodyCurrent:
    case TabBodyHot:
    case TabBodyNormal:
        return {170, 29};
    case TabEdges:
        return {6 * TAB_EDGE_WIDTH, 29};
    case PageIconCurrent:
    case PageIconHot:
    case PageIconNormal:
        return {15, 15};
    case CloseHot:
    case CloseNormal:
        return {19, 18};
    case NewHot:
    case NewNormal:
        return {35, 29};
    case MenuHot:
    case MenuNormal:
        return {60, 29};
    case ListHot:
    case ListNormal:
        return {25, 25};
    case AddressLeft:
        return {6, 31};
    case OpenNormal:
    case OpenHot:
        return {21, 31};
    default:
        return IconGlyphs::IsIcon(id) ? QSize(31, 31) : QSize();
    }
}

void PaintSkin(QPainter& p, int id)
{
    QColor top(252, 253, 254), bottom(212, 227, 240), border(122, 152, 182);
    if (id == PictureId::SkinHot) {
        top = QColor(255, 255, 255);
        bottom = QColor(186, 216, 243);
        border = QColor(70, 130, 190);
    } else if (id == PictureId::SkinDisabled) {
        top = QColor(246, 246, 246);
        bottom = QColor(226, 226, 226);
        border = QColor(182, 182, 182);
    }
    QLinearGradient fill(0, 0, 0, 22);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset lets the one-wide pen cover whole pixels at ratio 1: 0.5 to 299.5
    // across and 0.5 to 21.5 down fill exactly 300 x 22.
    p.drawRoundedRect(QRectF(0.5, 0.5, 299, 21), 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    // A translucent highlight in the second row, just inside the border; it stops 4 short of each
    // side because the corners are rounded by 4.
    p.drawLine(QPointF(4, 1.5), QPointF(296, 1.5));
}

enum class TabLook { Current, Normal, Hot };

// One tab outline with rounded upper corners, painted through a clip so that the body and the
// six edges cut from the same shape join without seams.
void PaintTabShape(QPainter& p, TabLook look, const QRectF& shape, const QRectF& clip)
{
    // The current tab starts two rows higher than the others, so it seems to stand in front of
    // them.
    const qreal top = look == TabLook::Current ? 0.5 : 2.5;
    // Below 24 the gradient simply continues its last colour, so the foot of the tab is one flat
    // tone.
    QLinearGradient fill(0, top, 0, 24);
    switch (look) {
    case TabLook::Current:
        fill.setColorAt(0, QColor(255, 255, 255));
        fill.setColorAt(1, QColor(225, 238, 243));
        break;
    case TabLook::Hot:
        fill.setColorAt(0, QColor(240, 248, 254));
        fill.setColorAt(1, QColor(196, 223, 245));
        break;
    case TabLook::Normal:
        fill.setColorAt(0, QColor(212, 230, 245));
        fill.setColorAt(1, QColor(172, 204, 233));
        break;
    }
    QPainterPath path;
    // The shape is 40 high although the pictures are 29: the lower border and its rounded corners
    // fall below the picture, and the tab stays open at the bottom.
    path.addRoundedRect(QRectF(shape.left(), top, shape.width(), 40), 5, 5);
    p.save();
    p.setClipRect(clip);
    p.setPen(QPen(kLine, 1));
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

TabLook LookOfBody(int id)
{
    if (id == PictureId::TabBodyCurrent)
        return TabLook::Current;
    return id == PictureId::TabBodyHot ? TabLook::Hot : TabLook::Normal;
}

// The order of looks must match enum TabEdge, as an edge's place in the picture is its enum value
// times TAB_EDGE_WIDTH. For i = 1 the left edge starts at 16 and the right one at 24, which are
// EdgeNormalLeft (2) and EdgeNormalRight (3).
void PaintTabEdges(QPainter& p)
{
    const TabLook looks[] = {TabLook::Current, TabLook::Normal, TabLook::Hot};
    for (int i = 0; i < 3; ++i) {
        const qreal left = 2 * i * TAB_EDGE_WIDTH;
        const qreal right = left + TAB_EDGE_WIDTH;
        // A full 40-wide tab is drawn, but the clip keeps only its first 8 columns, hence just the
        // left border and corner.
        PaintTabShape(p, looks[i], QRectF(left + 0.5, 0, 40, 29),
                      QRectF(left, 0, TAB_EDGE_WIDTH, 29));
        // The mirror case: the shape ends half a pixel inside the right end of the edge. With
        // right = 8 it spans -24.5 to 15.5 and the clip keeps 8 to 16.
        PaintTabShape(p, looks[i], QRectF(right + TAB_EDGE_WIDTH - 40.5, 0, 40, 29),
                      QRectF(right, 0, TAB_EDGE_WIDTH, 29));
    }
}

void PaintPageIcon(QPainter& p, int id)
{
    const bool current = id == PictureId::PageIconCurrent;
    const bool hot = id == PictureId::PageIconHot;
    const QColor ink = current ? QColor(40, 96, 156)
                       : hot   ? QColor(58, 108, 160)
                               : QColor(84, 112, 140);
    QPainterPath sheet;
    sheet.moveTo(2.5, 1.5);
    sheet.lineTo(9, 1.5);
    sheet.lineTo(12.5, 5);
    sheet.lineTo(12.5, 13.5);
    sheet.lineTo(2.5, 13.5);
    sheet.closeSubpath();
    p.setPen(QPen(ink, 1));
    p.setBrush(current || hot ? QColor(255, 255, 255) : QColor(240, 246, 251));
    p.drawPath(sheet);
    // The outline only cuts the upper right corner; these two strokes add the fold.
    p.drawPolyline(QPolygonF({QPointF(9, 1.5), QPointF(9, 5), QPointF(12.5, 5)}));
    p.setPen(QPen(current ? QColor(70, 140, 205) : QColor(120, 148, 176), 1));
    for (qreal y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
}

// The strokes cross at (9.5, 9), the middle of the 19 x 18 close picture and also of the hot
// look's red box, so the cross does not jump when the look changes.
void PaintCross(QPainter& p, const QColor& ink, qreal width)
{
    p.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 6), QPointF(12.5, 12));
    p.drawLine(QPointF(12.5, 6), QPointF(6.5, 12));
}

void PaintClose(QPainter& p, int id)
{
    if (id == PictureId::CloseHot) {
        p.setPen(QPen(QColor(168, 48, 44), 1));
        p.setBrush(QColor(218, 76, 70));
        p.drawRoundedRect(QRectF(2.5, 2.5, 14, 13), 3, 3);
        PaintCross(p, QColor(255, 255, 255), 1.8);
    } else {
        PaintCross(p, QColor(88, 110, 132), 1.6);
    }
}

// The hot look of the strip's special items: a light tile like the hot icon buttons.
void PaintSpecialTile(QPainter& p, const QRectF& r)
{
    QLinearGradient fill(0, r.top(), 0, r.bottom());
    fill.setColorAt(0, QColor(250, 253, 255));
    fill.setColorAt(1, QColor(204, 227, 246));
    p.setPen(QPen(QColor(82, 128, 176), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 3, 3);
}

void PaintNew(QPainter& p, int id)
{
    const bool hot = id == PictureId::NewHot;
    // The button is a small complete tab, 30 wide with 2.5 free on both sides. Its middle is 17.5,
    // where the plus sign is centred.
    PaintTabShape(p, hot ? TabLook::Hot : TabLook::Normal, QRectF(2.5, 0, 30, 29),
                  QRectF(0, 0, 35, 29));
    p.setPen(QPen(hot ? QColor(22, 86, 158) : QColor(51, 96, 140), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17.5, 8.5), QPointF(17.5, 18.5));
    p.drawLine(QPointF(12.5, 13.5), QPointF(22.5, 13.5));
}

void PaintMenu(QPainter& p, int id)
{
    const bool hot = id == PictureId::MenuHot;
    if (hot)
        PaintSpecialTile(p, QRectF(1.5, 2.5, 56, 19));
    // The normal look has no tile of its own and draws in white, so it needs a darker ground
    // behind it; the hot look brings a light tile and therefore takes dark ink.
    const QColor ink = hot ? QColor(26, 72, 128) : QColor(255, 255, 255);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    for (qreal y : {8.0, 12.0, 16.0})
        p.drawLine(QPointF(7.5, y), QPointF(15.5, y));
    p.setFont(SongFont(12));
    p.setPen(ink);
    p.drawText(QRectF(19, 3, 28, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("菜单"));
    // Without an outline the little arrow keeps its exact size; the pen would widen it.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(47.5, 10.5), QPointF(53.5, 10.5), QPointF(50.5, 14)}));
}

void PaintList(QPainter& p, int id)
{
    const bool hot = id == PictureId::ListHot;
    if (hot)
        PaintSpecialTile(p, QRectF(1.5, 2.5, 21, 19));
    p.setPen(QPen(hot ? QColor(26, 72, 128) : QColor(255, 255, 255), 1.8, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(7.5, 9.5), QPointF(12, 14), QPointF(16.5, 9.5)}));
}

// The address box is drawn by pieces: the left end, two strips around a borderless edit, and
// the open button that closes the box on the right. All share the box's top at 3 and bottom 29.
void PaintAddressLeft(QPainter& p)
{
    p.fillRect(QRectF(0, 3, 6, 27), Qt::white);
    p.setPen(QPen(kBoxLine, 1));
    p.drawLine(QPointF(0.5, 3), QPointF(0.5, 30));
}

void PaintOpen(QPainter& p, int id)
{
    const bool hot = id == PictureId::OpenHot;
    QPainterPath box;
    box.moveTo(0, 3.5);
    box.lineTo(17.5, 3.5);
    box.quadTo(20.5, 3.5, 20.5, 6.5);
    box.lineTo(20.5, 26.5);
    box.quadTo(20.5, 29.5, 17.5, 29.5);
    // The path is deliberately not closed: the fill closes it by itself, but no border is stroked
    // on the left, where the address box continues.
    box.lineTo(0, 29.5);
    p.setPen(QPen(kBoxLine, 1));
    p.setBrush(hot ? QColor(214, 234, 250) : QColor(255, 255, 255));
    p.drawPath(box);
    p.setPen(QPen(hot ? QColor(22, 86, 158) : QColor(70, 120, 170), 1.8, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(5, 16.5), QPointF(14.5, 16.5));
    p.drawPolyline(QPolygonF({QPointF(10.5, 12.5), QPointF(14.5, 16.5), QPointF(10.5, 20.5)}));
}

void Paint(QPainter& p, int id)
{
    using namespace PictureId;
    switch (id) {
    case SkinNormal:
    case SkinHot:
    case SkinDisabled:
        PaintSkin(p, id);
        break;
    case TabBodyCurrent:
    case TabBodyHot:
    case TabBodyNormal:
        // The shape reaches 20 beyond the picture on both sides, so the clip leaves only the top
        // line and the fill. The sides come from the TabEdges picture.
        PaintTabShape(p, LookOfBody(id), QRectF(-20, 0, 210, 29), QRectF(0, 0, 170, 29));
        break;
    case TabEdges:
        PaintTabEdges(p);
        break;
    case PageIconCurrent:
    case PageIconHot:
    case PageIconNormal:
        PaintPageIcon(p, id);
        break;
    case CloseHot:
    case CloseNormal:
        PaintClose(p, id);
        break;
    case NewHot:
    case NewNormal:
        PaintNew(p, id);
        break;
    case MenuHot:
    case MenuNormal:
        PaintMenu(p, id);
        break;
    case ListHot:
    case ListNormal:
        PaintList(p, id);
        break;
    case AddressLeft:
        PaintAddressLeft(p);
        break;
    case OpenNormal:
    case OpenHot:
        PaintOpen(p, id);
        break;
    default:
        // Only icon ids arrive here, since Get has already turned away ids without a size.
        IconGlyphs::PaintIcon(p, id);
        break;
    }
}

} // namespace

namespace SkinPictures
{

QSize Size(int id)
{
    return FixedSize(id);
}

// Painting happens once for each id and ratio while the cache keeps the entry; QPixmapCache may
// drop entries, after which the picture is painted again. As with pixmaps generally, call it from
// the GUI thread.
QPixmap Get(int id, qreal pixelRatio)
{
    const QSize size = FixedSize(id);
    if (size.isEmpty())
        return QPixmap();
    if (pixelRatio <= 0)
        pixelRatio = 1;
    // The ratio is part of the key so that screens with different scaling do not share a bitmap.
    const QString key = QStringLiteral("scribora-skin-%1@%2").arg(id).arg(pixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // The size is rounded to whole device pixels: a 15 x 15 icon at ratio 1.25 gives 18.75, hence
    // 19 x 19.
    pixmap = QPixmap(size * pixelRatio);
    // Set before painting, so the painters can go on using logical coordinates at any ratio.
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap has undefined content, and most pictures leave some pixels untouched.
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the cache.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        Paint(painter, id);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void Draw(QPainter& painter, QPoint dst, int id, QRect src, qreal pixelRatio)
{
    // When src begins outside the picture, the missing strip also moves the target. For a 15 x 15
    // icon and src (-5, 0, 20, 15), part is (0, 0, 15, 15) and shift is (5, 0), so nothing is
    // stretched.
    const QRect part = src.intersected(QRect(QPoint(0, 0), FixedSize(id)));
    if (part.isEmpty())
        return;
    const QPixmap pixmap = Get(id, pixelRatio);
    // Read back from the pixmap rather than from the argument, because Get replaces a ratio of
    // zero or less by 1. The source rectangle of drawPixmap counts device pixels, hence the
    // factor.
    const qreal r = pixmap.devicePixelRatio();
    const QPoint shift = part.topLeft() - src.topLeft();
    painter.drawPixmap(QRectF(dst + shift, part.size()), pixmap,
                       QRectF(part.x() * r, part.y() * r, part.width() * r, part.height() * r));
}

} // namespace SkinPictures
