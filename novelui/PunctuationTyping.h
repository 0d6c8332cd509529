#pragma once

#include "novel/WritingAidSettings.h"

#include <QObject>
#include <QString>

class CWritingAid;
class QInputMethodEvent;
class QKeyEvent;
class QPlainTextEdit;

// Chinese punctuation while the writer types in a text box, as far as the writing aids are
// switched on: paired marks, full-width marks after Chinese text, and the indent of a new
// paragraph. Each change it makes is an undo step of its own after what the writer typed, and it
// reads only the paragraph around the caret.
class CPunctuationTyping : public QObject
{
    Q_OBJECT
public:
    // Follows the box's keys and input method, and goes with the box.
    explicit CPunctuationTyping(QPlainTextEdit* box);
    // One for the box that follows the switches of the aid as they change.
    static CPunctuationTyping* Attach(QPlainTextEdit* box, CWritingAid* aid);

    void SetSettings(const WritingAidSettings& settings) { m_settings = settings; }
    const WritingAidSettings& Settings() const { return m_settings; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnKey(QKeyEvent* event);
    bool OnInputMethod(QInputMethodEvent* event);
    // Types text at the caret with the aids; false when they have nothing to do with it and
    // the box should type it itself.
    bool Type(const QString& typed);
    bool RemoveEmptyPair();
    void NewParagraph();
    // Whether typing now would fall into the undo step of the last automatic change.
    bool RightAfterAutomaticChange() const;

    QPlainTextEdit* m_box;
    WritingAidSettings m_settings;
    // The document's revision right after the last automatic change, and where a full stop it
    // made from "." stands (-1: none), so a second "." can become part of an ellipsis.
    int m_autoRevision = -1;
    qsizetype m_autoStop = -1;
};
