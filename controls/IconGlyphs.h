#pragma once

class QPainter;

// Paints the 31 x 31 icons of the tool bar row (normal and hot pictures), and tells which ids
// they are. Used only by SkinPictures.
namespace IconGlyphs
{

bool IsIcon(int id);
void PaintIcon(QPainter& painter, int id);

} // namespace IconGlyphs
