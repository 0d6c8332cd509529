#pragma once

#include "novel/ReadingSettings.h"

#include <QObject>
#include <QPalette>

class CReadingMode;
class CTypewriterScroll;
class QPlainTextEdit;

// A text box that reads in the program folder's reading theme and scrolls like a typewriter
// when that is on, following every change. Only the box's text, background and selection take
// the theme: the controls around it keep the skin's look.
class CReadingView : public QObject
{
    Q_OBJECT
public:
    // Applies the settings of mode to the box now and whenever they change; goes with the box.
    static CReadingView* Attach(QPlainTextEdit* box, CReadingMode* mode);

    explicit CReadingView(QPlainTextEdit* box);
    void Apply(const ReadingSettings& settings);

private:
    void ApplyTheme(ReadingSettings::Theme theme);

    QPlainTextEdit* m_box;
    CTypewriterScroll* m_typewriter;
    // The colours the box was given before any theme, which the light theme gives back.
    QPalette m_ownPalette;
    ReadingSettings::Theme m_theme = ReadingSettings::Theme::Light;
};
