#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

// Ids of the skin pictures. The controls refer to their pictures by these ids only.
namespace PictureId
{
constexpr int SkinNormal = 224; // skin push button, 300 x 22
constexpr int SkinHot = 225;
constexpr int SkinDisabled = 226;
constexpr int TabBodyCurrent = 189; // tab bodies, 170 x 29
constexpr int TabBodyHot = 207;
constexpr int TabBodyNormal = 215;
constexpr int TabEdges = 228;        // six 8 x 29 edges side by side
constexpr int PageIconCurrent = 208; // 15 x 15
constexpr int PageIconHot = 220;
constexpr int PageIconNormal = 221;
constexpr int CloseHot = 222; // 19 x 18
constexpr int CloseNormal = 223;
constexpr int NewHot = 216; // 35 x 29
constexpr int NewNormal = 217;
constexpr int MenuHot = 218; // 60 x 29
constexpr int MenuNormal = 219;
constexpr int ListHot = 147; // 25 x 25
constexpr int ListNormal = 227;
constexpr int AddressLeft = 170; // 6 x 31
constexpr int OpenNormal = 230;  // 21 x 31
constexpr int OpenHot = 229;
} // namespace PictureId

// Edge images inside PictureId::TabEdges.
enum TabEdge {
    EdgeCurrentLeft,
    EdgeCurrentRight,
    EdgeNormalLeft,
    EdgeNormalRight,
    EdgeHotLeft,
    EdgeHotRight
};
constexpr int TAB_EDGE_WIDTH = 8;

// The one place that knows the skin pictures: each is painted by code at its fixed size for the
// screen's pixel ratio (so it stays crisp on high-DPI screens) and cached.
namespace SkinPictures
{

// Size in device-independent pixels; empty for an unknown id.
QSize Size(int id);

// The picture painted for the pixel ratio; a null pixmap for an unknown id.
QPixmap Get(int id, qreal pixelRatio);

// Copies the part src (in picture pixels, clipped to the picture) of picture id to dst, as a
// bitmap copy from the picture's origin would.
void Draw(QPainter& painter, QPoint dst, int id, QRect src, qreal pixelRatio);

} // namespace SkinPictures
