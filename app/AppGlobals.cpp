#include "app/AppGlobals.h"

bool g_bClosing = false;
CMainFrame* g_pMainFrame = nullptr;
FrameSettings g_frameSettings;
IToolLauncher* g_pToolLauncher = nullptr;

std::array<QFont, 10> g_appFonts;
QFont g_fontNormal;
QFont g_fontBold;
QFont g_fontLink;
QFont g_fontLarge;
QColor g_clrPageBack;
QColor g_clrBarBack;
QColor g_clrDialogBack(240, 240, 240);

bool InitSkin()
{
    g_clrPageBack = QColor(225, 238, 243);
    g_clrBarBack = QColor(134, 183, 225);
    g_fontNormal = SongFont(12, 400);
    g_fontLink = SongFont(14, 400, true);
    g_fontLarge = SongFont(16, 400);
    g_fontBold = SongFont(12, 700);
    return true;
}

void InitAppFonts()
{
    struct Slot {
        int height;
        int weight;
        bool underline;
    };
    static const Slot kSlots[] = {{12, 400, false}, {12, 400, true},  {14, 400, false},
                                  {16, 400, false}, {16, 400, false}, {18, 400, false},
                                  {12, 700, false}};
    for (size_t i = 0; i < std::size(kSlots); ++i)
        g_appFonts[i] = SongFont(kSlots[i].height, kSlots[i].weight, kSlots[i].underline);
}

ControlStyle SharedControlStyle()
{
    ControlStyle style = ControlStyle::Default();
    style.pageBack = g_clrPageBack;
    style.barBack = g_clrBarBack;
    style.dialogBack = g_clrDialogBack;
    style.fontNormal = g_fontNormal;
    style.fontBold = g_fontBold;
    style.buttonFont = g_appFonts[0];
    style.addressFont = g_appFonts[5];
    return style;
}

void ReleaseSkin()
{
    g_appFonts.fill(QFont());
    g_fontNormal = g_fontBold = g_fontLink = g_fontLarge = QFont();
}
