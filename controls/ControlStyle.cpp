/*
 * Builds the fonts of the program's skin. SongFont, which Default calls for each of them,
 * registers the substitute faces before it makes a font, so Qt already knows what to use in place
 * of 宋体.
 */
#include "controls/ControlStyle.h"

#include <QStringList>

namespace
{

void InstallSongSubstitutions()
{
    // Substitutions apply to the whole application, so one registration serves every later font.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QStringList faces = {QStringLiteral("Noto Serif CJK SC"),
                               QStringLiteral("AR PL UMing CN"),
                               QStringLiteral("Noto Sans CJK SC")};
    for (const QString& name :
         {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体")})
        QFont::insertSubstitutions(name, faces);
}

} // namespace

QFont SongFont(int pixelHeight, int weight, bool underline)
{
    InstallSongSubstitutions();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelHeight);
    // Only two weights come out: 700 and above is bold, anything lower, such as 600, is normal.
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    font.setStyleHint(QFont::Serif);
    return font;
}

ControlStyle ControlStyle::Default()
{
    ControlStyle style;
    style.fontNormal = SongFont(12);
    style.fontBold = SongFont(12, 700);
    style.fontLink = SongFont(14, 400, true);
    style.fontLarge = SongFont(16);
    style.buttonFont = SongFont(12);
    style.addressFont = SongFont(18);
    return style;
}
