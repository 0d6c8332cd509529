#pragma once

#include <QColor>
#include <QFont>

// The colours and fonts the owner-drawn controls paint with. The application makes the shared
// set at start-up and hands it to each control, so the controls never reach into app/.
struct ControlStyle {
    QColor pageBack{225, 238, 243};   // page and icon-row background
    QColor barBack{134, 183, 225};    // tab strip background
    QColor bandBack{226, 239, 243};   // tool bar band
    QColor tabLine{112, 136, 158};    // line under the tabs
    QColor dialogBack{240, 240, 240}; // behind skin push buttons
    QFont fontNormal;                 // 宋体 12, regular: tab captions, icon captions
    QFont fontBold;                   // 宋体 12, bold: caption of the current tab
    QFont buttonFont;                 // 宋体 12, regular: skin push buttons
    QFont addressFont;                // 宋体 18, regular: the address box

    // The program's standard set, with the fonts made by SongFont.
    static ControlStyle Default();
};

// A 宋体 font of the given cell height in pixels. 宋体 does not exist on this platform; the first
// call maps it (and SimSun, 新宋体) to the Song-style CJK faces that do.
QFont SongFont(int pixelHeight, int weight = 400, bool underline = false);
