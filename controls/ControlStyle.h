#pragma once

#include <QColor>
#include <QFont>

// The program's skin: the colours and fonts its windows and owner-drawn controls paint with.
// This is the one place they are defined; the application makes the set once at start-up and
// hands it down, so no control reaches into app/ for it.
struct ControlStyle {
    QColor pageBack{225, 238, 243};   // page and icon-row background
    QColor barBack{134, 183, 225};    // tab strip background
    QColor bandBack{226, 239, 243};   // tool bar band
    QColor tabLine{112, 136, 158};    // line under the tabs
    QColor dialogBack{240, 240, 240}; // dialogs, behind skin push buttons
    QFont fontNormal;                 // 宋体 12, regular: tab captions, icon captions, lists
    QFont fontBold;                   // 宋体 12, bold: caption of the current tab
    QFont fontLink;                   // 宋体 14, underlined: link texts
    QFont fontLarge;                  // 宋体 16, regular: headings
    QFont buttonFont;                 // 宋体 12, regular: skin push buttons
    QFont addressFont;                // 宋体 18, regular: the address box

    // The program's skin, with the fonts made by SongFont.
    static ControlStyle Default();
};

// A 宋体 font of the given cell height in pixels. 宋体 does not exist on this platform; the first
// call maps it (and SimSun, 新宋体) to the Song-style CJK faces that do.
QFont SongFont(int pixelHeight, int weight = 400, bool underline = false);
