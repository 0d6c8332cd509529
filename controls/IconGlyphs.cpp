/*
 * Paints the icons of the button row as vector shapes. A table ties each picture id to a glyph and
 * to a normal or hot look; IsIcon and PaintIcon both search it, so an id is known to both or to
 * neither. PaintIcon lays down the tile of a hot picture, sets the pen and calls the glyph's
 * function, which draws at fixed coordinates from the painter's origin. Pen and brush are not
 * restored afterwards, so a caller that needs its own must save them.
 */
#include "controls/IconGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace
{

// Shapes, not ids: each is shared by a normal and a hot table entry. A new shape needs those
// entries and a case in PaintIcon.
enum class Glyph {
    MainWindow,
    WebNavi,
    GameBox,
    HotNovels,
    Suggestion,
    News,
    Shopping,
    Funny,
    Shield
};

struct IconEntry {
    int id;
    Glyph glyph;
    bool hot;
};

// Normal and hot picture of every icon button of the band.
constexpr IconEntry kIcons[] = {
    {234, Glyph::MainWindow, false}, {233, Glyph::MainWindow, true},
    {240, Glyph::WebNavi, false},    {239, Glyph::WebNavi, true},
    {153, Glyph::GameBox, false},    {154, Glyph::GameBox, true},
    {159, Glyph::HotNovels, false},  {150, Glyph::HotNovels, true},
    {166, Glyph::Suggestion, false}, {231, Glyph::Suggestion, true},
    {155, Glyph::News, false},       {156, Glyph::News, true},
    {163, Glyph::Shopping, false},   {160, Glyph::Shopping, true},
    {237, Glyph::Funny, false},      {236, Glyph::Funny, true},
    {232, Glyph::Shield, false},     {169, Glyph::Shield, true},
};

// Gives nullptr for an id that is not in the table; IsIcon reports that as false and PaintIcon
// then draws nothing.
const IconEntry* Find(int id)
{
    for (const IconEntry& e : kIcons)
        if (e.id == id)
            return &e;
    return nullptr;
}

// The hot look: a raised light tile behind the glyph, as on the other hot pictures.
void PaintHotTile(QPainter& p)
{
    // The end points are in the painter's coordinates, not relative to the tile, so moving the
    // tile means moving them too.
    QLinearGradient fill(0, 2, 0, 29);
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(194, 221, 244));
    p.setPen(QPen(QColor(92, 140, 190), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, 28, 28), 4, 4);
}

// A window with three lines of text. The ink title bar goes on after the body because it covers
// the body's top, from y 7.5 to 11.
void MainWindow(QPainter& p, const QColor& ink, const QColor& fill)
{
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(6.5, 7.5, 18, 15), 2, 2);
    p.setBrush(ink);
    p.drawRect(QRectF(6.5, 7.5, 18, 3.5));
    p.drawLine(QPointF(9.5, 14.5), QPointF(16.5, 14.5));
    p.drawLine(QPointF(9.5, 17.5), QPointF(21.5, 17.5));
    p.drawLine(QPointF(9.5, 20), QPointF(13.5, 20));
}

// A globe of radius 9 around (15.5, 15.5). The outer parallels lie 5 from the centre, where half
// the chord is about 7.5, so their half length of 7 ends just inside the rim.
void WebNavi(QPainter& p, const QColor& ink, const QColor& fill)
{
    const QPointF c(15.5, 15.5);
    p.setBrush(fill);
    p.drawEllipse(c, 9, 9);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 4, 9);
    p.drawLine(QPointF(6.5, 15.5), QPointF(24.5, 15.5));
    p.drawLine(QPointF(8.5, 10.5), QPointF(22.5, 10.5));
    p.drawLine(QPointF(8.5, 20.5), QPointF(22.5, 20.5));
    p.drawLine(QPointF(15.5, 6.5), QPointF(15.5, 24.5));
    p.setBrush(ink);
}

// A game pad with a cross on the left and two buttons on the right. The corner radius of 6 is half
// the height of 12, which makes the ends fully round.
void GameBox(QPainter& p, const QColor& ink, const QColor& fill)
{
    QPainterPath pad;
    pad.addRoundedRect(QRectF(4.5, 10.5, 22, 12), 6, 6);
    p.setBrush(fill);
    p.drawPath(pad);
    p.drawLine(QPointF(8.5, 16.5), QPointF(13.5, 16.5));
    p.drawLine(QPointF(11, 14), QPointF(11, 19));
    p.setBrush(ink);
    p.drawEllipse(QPointF(19.5, 15), 1.3, 1.3);
    p.drawEllipse(QPointF(22, 17.8), 1.3, 1.3);
}

// An open book whose pages meet at the spine, x 15.5. The right page mirrors the left with x
// replaced by 31 - x, so the outer edges are at 5 and 26; change both sides together.
void HotNovels(QPainter& p, const QColor& ink, const QColor& fill)
{
    QPainterPath left;
    left.moveTo(15.5, 10);
    left.cubicTo(12, 7.5, 8, 7.5, 5, 8.5);
    left.lineTo(5, 22.5);
    left.cubicTo(8, 21.5, 12, 21.5, 15.5, 24);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(15.5, 10);
    right.cubicTo(19, 7.5, 23, 7.5, 26, 8.5);
    right.lineTo(26, 22.5);
    right.cubicTo(23, 21.5, 19, 21.5, 15.5, 24);
    right.closeSubpath();
    p.setBrush(fill);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(8, 12.5), QPointF(13, 13.5));
    p.drawLine(QPointF(8, 16), QPointF(13, 17));
    p.drawLine(QPointF(18, 13.5), QPointF(23, 12.5));
    p.drawLine(QPointF(18, 17), QPointF(23, 16));
    p.setBrush(ink);
}

void Suggestion(QPainter& p, const QColor& ink, const QColor& fill)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(5.5, 6.5, 20, 14), 4, 4);
    QPainterPath tail;
    tail.moveTo(10, 19);
    tail.lineTo(9, 25);
    tail.lineTo(16, 20);
    p.setBrush(fill);
    // Uniting the paths gives one outline round bubble and tail, with no line across the joint.
    p.drawPath(bubble.united(tail));
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    // The dots are centred at x 10.5, 15.5 and 20.5.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(10.5 + 5 * i, 13.5), 1.5, 1.5);
}

// The ink parameter has no name because the pen set by PaintIcon already carries that colour;
// Shopping and Shield do the same.
void News(QPainter& p, const QColor&, const QColor& fill)
{
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(6.5, 6.5, 18, 18), 2, 2);
    p.drawRect(QRectF(9.5, 9.5, 5, 5));
    p.drawLine(QPointF(16.5, 10), QPointF(21.5, 10));
    p.drawLine(QPointF(16.5, 14), QPointF(21.5, 14));
    p.drawLine(QPointF(9.5, 18), QPointF(21.5, 18));
    p.drawLine(QPointF(9.5, 21), QPointF(21.5, 21));
}

void Shopping(QPainter& p, const QColor&, const QColor& fill)
{
    QPainterPath bag;
    bag.moveTo(7.5, 12.5);
    bag.lineTo(23.5, 12.5);
    bag.lineTo(22, 25.5);
    bag.lineTo(9, 25.5);
    bag.closeSubpath();
    p.setBrush(fill);
    p.drawPath(bag);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 with
    // a span of 180 is the upper half: the bag's handle. It ends at y 12, just above the bag's
    // edge at 12.5.
    p.drawArc(QRectF(11.5, 6.5, 8, 11), 0, 180 * 16);
}

void Funny(QPainter& p, const QColor& ink, const QColor& fill)
{
    p.setBrush(fill);
    p.drawEllipse(QPointF(15.5, 15.5), 9, 9);
    p.setBrush(Qt::NoBrush);
    // From 200 degrees through 340, the lower part of the ellipse: the smile.
    p.drawArc(QRectF(10.5, 11.5, 10, 9), 200 * 16, 140 * 16);
    p.setBrush(ink);
    p.drawEllipse(QPointF(12.5, 13), 1, 1.3);
    p.drawEllipse(QPointF(18.5, 13), 1, 1.3);
}

void Shield(QPainter& p, const QColor&, const QColor& fill)
{
    QPainterPath shield;
    shield.moveTo(15.5, 5.5);
    shield.lineTo(24.5, 9);
    shield.cubicTo(24.5, 17, 21, 22.5, 15.5, 25.5);
    shield.cubicTo(10, 22.5, 6.5, 17, 6.5, 9);
    shield.closeSubpath();
    p.setBrush(fill);
    p.drawPath(shield);
    // The two strokes share the point (14.5, 18.5) and form a tick.
    p.drawLine(QPointF(11.5, 15.5), QPointF(14.5, 18.5));
    p.drawLine(QPointF(14.5, 18.5), QPointF(20, 12));
}

} // namespace

namespace IconGlyphs
{

bool IsIcon(int id)
{
    return Find(id) != nullptr;
}

void PaintIcon(QPainter& p, int id)
{
    const IconEntry* e = Find(id);
    if (!e)
        return;
    if (e->hot)
        PaintHotTile(p);
    const QColor ink = e->hot ? QColor(22, 86, 158) : QColor(51, 96, 140);
    const QColor fill = e->hot ? QColor(255, 255, 255) : QColor(246, 250, 253);
    // Set after the hot tile, which leaves its own thinner pen behind. The glyph functions draw
    // their outlines with this one.
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (e->glyph) {
    case Glyph::MainWindow:
        MainWindow(p, ink, fill);
        break;
    case Glyph::WebNavi:
        WebNavi(p, ink, fill);
        break;
    case Glyph::GameBox:
        GameBox(p, ink, fill);
        break;
    case Glyph::HotNovels:
        HotNovels(p, ink, fill);
        break;
    case Glyph::Suggestion:
        Suggestion(p, ink, fill);
        break;
    case Glyph::News:
        News(p, ink, fill);
        break;
    case Glyph::Shopping:
        Shopping(p, ink, fill);
        break;
    case Glyph::Funny:
        Funny(p, ink, fill);
        break;
    case Glyph::Shield:
        Shield(p, ink, fill);
        break;
    }
}

} // namespace IconGlyphs
