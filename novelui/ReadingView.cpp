/*
 * Recolours a text box and switches its typewriter scrolling from one settings value, which Attach
 * applies once by hand and the mode's signal delivers again on later changes.
 */
#include "novelui/ReadingView.h"

#include "controls/TextTheme.h"
#include "novel/ReadingMode.h"
#include "novelui/TypewriterScroll.h"

#include <QPlainTextEdit>

CReadingView* CReadingView::Attach(QPlainTextEdit* box, CReadingMode* mode)
{
    auto* view = new CReadingView(box);
    view->Apply(mode->Settings());
    connect(mode, &CReadingMode::changed, view, &CReadingView::Apply);
    return view;
}

CReadingView::CReadingView(QPlainTextEdit* box)
    : QObject(box), m_box(box), m_typewriter(new CTypewriterScroll(box)),
      // Only the roles set on the box itself, so everything else stays inherited.
      m_ownPalette(box->testAttribute(Qt::WA_SetPalette) ? box->palette() : QPalette())
{
}

void CReadingView::Apply(const ReadingSettings& settings)
{
    ApplyTheme(settings.theme);
    m_typewriter->SetOn(settings.typewriter);
}

void CReadingView::ApplyTheme(ReadingSettings::Theme theme)
{
    // m_theme starts as Light, so a first Light setting leaves the box's palette untouched.
    if (theme == m_theme)
        return;
    m_theme = theme;
    const std::optional<TextTheme::Colours> colours = TextTheme::ColoursOf(theme);
    if (!colours) {
        m_box->setPalette(m_ownPalette);
        return;
    }
    // Built from the saved palette, not the current one, so a switch between two themes carries
    // nothing over from the first.
    QPalette palette = m_ownPalette;
    palette.setColor(QPalette::Text, colours->text);
    palette.setColor(QPalette::Base, colours->background);
    palette.setColor(QPalette::HighlightedText, colours->selectedText);
    palette.setColor(QPalette::Highlight, colours->selection);
    m_box->setPalette(palette);
}
