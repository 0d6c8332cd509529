#pragma once

#include "app/FrameSettings.h"
#include "controls/ControlStyle.h"

#include <QColor>
#include <QFont>
#include <array>

class CMainFrame;
class IToolLauncher;

// Process-wide state shared by the windows of the program. Set up once on the main thread
// before the main frame exists.

// Set once the main frame begins to go away; from then on pages refuse pop-ups and navigation.
extern bool g_bClosing;
// The one main frame, while it exists.
extern CMainFrame* g_pMainFrame;
// The window rectangle read at start-up and written at close.
extern FrameSettings g_frameSettings;
// Starts companion tools; null until the launcher is installed.
extern IToolLauncher* g_pToolLauncher;

// Fonts and colours every window paints with. Slots 7 to 9 of g_appFonts stay default.
extern std::array<QFont, 10> g_appFonts;
extern QFont g_fontNormal;
extern QFont g_fontBold;
extern QFont g_fontLink;
extern QFont g_fontLarge;
extern QColor g_clrPageBack;
extern QColor g_clrBarBack;
extern QColor g_clrDialogBack;

// Makes the four skin fonts and the two skin colours.
bool InitSkin();
// Makes slots 0 to 6 of g_appFonts.
void InitAppFonts();
// The style the owner-drawn controls paint with, from the shared fonts and colours.
ControlStyle SharedControlStyle();
// Drops the fonts while the application object still exists.
void ReleaseSkin();
