#pragma once

#include <QString>

// Web pages of the maker ask for the Song faces 宋体, SimSun and 新宋体, which do not exist
// here. A fontconfig file installed beside the browser plugin maps them to the Song-style faces
// of this system; the engine's processes read it only when FONTCONFIG_FILE names it before any
// of them (and before QApplication, which starts fontconfig in this process) is made.
namespace WebFonts
{

enum Result {
    Set = 0,        // FONTCONFIG_FILE now names the file
    KeptUsers = 1,  // FONTCONFIG_FILE was already set; it is left alone
    FileMissing = 2 // no such file in the folder; nothing changed
};

// The name of the file beside the plugin.
QString ConfigFileName();

// Points FONTCONFIG_FILE at the file in pluginFolder unless the user set it already.
Result UseFontAliases(const QString& pluginFolder);

} // namespace WebFonts
