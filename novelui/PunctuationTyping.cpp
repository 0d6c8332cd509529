#include "novelui/PunctuationTyping.h"

#include "novel/ChinesePunctuation.h"
#include "novel/WritingAid.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

using namespace ChinesePunctuation;

namespace
{

// The text before the caret that the rules read: far more than a paragraph of a novel holds,
// and a bound on a keystroke's cost in a text that has no line breaks.
constexpr int kWindow = 4096;
const QString kIndent = QStringLiteral("\u3000\u3000");

// What typing a string at the caret comes to.
struct TypedOutcome {
    // The typed step writes typedText from typedFrom (a position in the window) to the caret.
    qsizetype typedFrom = 0;
    QString typedText;
    // The window up to the caret after the automatic change, and the closing marks it puts
    // after the caret.
    QString changed;
    QString closers;
    // The last mark typed steps over the same mark after the caret instead of being written.
    bool stepOver = false;
    // Where a full stop made from "." stands, when it is the last character (-1: none).
    qsizetype stop = -1;
};

bool Concerns(const QString& typed, const WritingAidSettings& settings)
{
    static const QString kHalfWidth = QStringLiteral(",.!?:;()\"'-");
    return std::any_of(typed.begin(), typed.end(), [&settings](QChar c) {
        return (settings.width && kHalfWidth.contains(c)) ||
               (settings.pairs && (!ClosingOf(c).isNull() || !OpeningOf(c).isNull()));
    });
}

// Applies the rules character by character, as if each had been typed alone, so that an input
// method's whole string comes out as the same keys typed one by one would.
TypedOutcome Outcome(const QString& before, const QString& typed, QChar next, bool stopBefore,
                     const WritingAidSettings& settings)
{
    TypedOutcome outcome;
    outcome.typedFrom = before.size();
    outcome.typedText = typed;
    QString text = before;
    qsizetype stop = stopBefore ? text.size() - 1 : -1;
    if (stop >= 0 && settings.width && typed.startsWith(u'.')) {
        // The full stop goes back to the "." it was made from: dots typed one by one make an
        // ellipsis, and undoing it leaves the dots the writer typed.
        outcome.typedFrom = stop;
        outcome.typedText.prepend(u'.');
    }
    for (qsizetype k = 0; k < typed.size(); ++k) {
        QChar c = typed[k];
        if (settings.width) {
            const QChar quote = TypedQuote(text, c);
            if (!quote.isNull())
                c = quote;
        }
        qsizetype from = text.size();
        if (settings.width && c == u'.' && stop >= 0 && stop == text.size() - 1) {
            text[stop] = u'.';
            from = stop;
        }
        stop = -1;
        text.append(c);
        if (settings.width) {
            const QList<Edit> edits = TypedWidthEdits(text, from);
            if (!edits.isEmpty()) {
                const bool madeStop =
                    edits.last().replacement == u"。" && edits.last().position == text.size() - 1;
                text = Apply(text, edits);
                if (madeStop)
                    stop = text.size() - 1;
            }
        }
        if (!settings.pairs)
            continue;
        const QChar made = text.back();
        if (const QChar closing = ClosingOf(made); !closing.isNull()) {
            outcome.closers.prepend(closing);
        } else if (!OpeningOf(made).isNull()) {
            if (outcome.closers.startsWith(made)) {
                outcome.closers.remove(0, 1);
            } else if (k == typed.size() - 1 && outcome.closers.isEmpty() && made == next) {
                outcome.stepOver = true;
                text.chop(1);
                outcome.typedText.chop(1);
            }
        }
    }
    outcome.changed = text;
    outcome.stop = stop;
    return outcome;
}

qsizetype CommonPrefix(QStringView a, QStringView b)
{
    const qsizetype size = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < size && a[i] == b[i])
        ++i;
    return i;
}

qsizetype CommonSuffix(QStringView a, QStringView b, qsizetype limit)
{
    qsizetype i = 0;
    while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

} // namespace

CPunctuationTyping::CPunctuationTyping(QPlainTextEdit* box) : QObject(box), m_box(box)
{
    box->installEventFilter(this);
}

CPunctuationTyping* CPunctuationTyping::Attach(QPlainTextEdit* box, CWritingAid* aid)
{
    auto* typing = new CPunctuationTyping(box);
    typing->SetSettings(aid->Settings());
    connect(aid, &CWritingAid::changed, typing, &CPunctuationTyping::SetSettings);
    return typing;
}

bool CPunctuationTyping::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The type first: the box also reports its own end, when it may no longer be asked.
    if ((type != QEvent::KeyPress && type != QEvent::InputMethod) || watched != m_box ||
        !m_settings.AnyOn() || m_box->isReadOnly() || m_box->overwriteMode())
        return false;
    const bool handled = type == QEvent::KeyPress
                             ? OnKey(static_cast<QKeyEvent*>(event))
                             : OnInputMethod(static_cast<QInputMethodEvent*>(event));
    if (handled)
        event->accept();
    return handled;
}

bool CPunctuationTyping::OnKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Backspace && held == Qt::NoModifier)
        return m_settings.pairs && RemoveEmptyPair();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        held == Qt::NoModifier && m_settings.indent) {
        NewParagraph();
        return true;
    }
    if ((held & ~Qt::ShiftModifier) != Qt::NoModifier)
        return false;
    const QString text = event->text();
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return false;
    return Type(text);
}

bool CPunctuationTyping::OnInputMethod(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() || event->replacementLength() != 0 ||
        !Type(event->commitString()))
        return false;
    // The box still takes what the input method composes next (or clears what it composed);
    // a selection the method asks for would be measured against text it never saw.
    QList<QInputMethodEvent::Attribute> attributes = event->attributes();
    attributes.removeIf([](const QInputMethodEvent::Attribute& attribute) {
        return attribute.type == QInputMethodEvent::Selection;
    });
    QInputMethodEvent rest(event->preeditString(), attributes);
    const bool afterChange = RightAfterAutomaticChange();
    QCoreApplication::sendEvent(m_box, &rest);
    // The box counts even an empty edit as a new revision; the text is as the change left it.
    if (afterChange)
        m_autoRevision = m_box->document()->revision();
    return true;
}

bool CPunctuationTyping::RightAfterAutomaticChange() const
{
    return m_autoRevision >= 0 && m_box->document()->revision() == m_autoRevision;
}

bool CPunctuationTyping::Type(const QString& typed)
{
    // Typing right after an automatic change would otherwise join its undo step.
    const bool separate = RightAfterAutomaticChange();
    if (!separate && !Concerns(typed, m_settings))
        return false;
    QTextDocument* document = m_box->document();
    QTextCursor cursor = m_box->textCursor();
    const int start = cursor.selectionStart();
    const int windowStart = std::max(document->findBlock(start).position(), start - kWindow);
    QTextCursor window(document);
    window.setPosition(windowStart);
    window.setPosition(start, QTextCursor::KeepAnchor);
    const QString before = window.selectedText();
    const bool selection = cursor.hasSelection();
    const QChar next = selection ? QChar() : document->characterAt(start);
    const bool stopBefore = separate && !selection && m_autoStop == start - 1 &&
                            document->characterAt(start - 1) == u'。';
    const TypedOutcome outcome = Outcome(before, typed, next, stopBefore, m_settings);

    // What the writer typed, as the box itself would have written it.
    if (separate)
        cursor.beginEditBlock();
    if (outcome.typedFrom < before.size()) {
        cursor.setPosition(windowStart + int(outcome.typedFrom));
        cursor.setPosition(start, QTextCursor::KeepAnchor);
    }
    if (!outcome.typedText.isEmpty() || cursor.hasSelection())
        cursor.insertText(outcome.typedText);
    if (separate)
        cursor.endEditBlock();

    // The automatic change, an undo step of its own.
    const QString typedWindow = before.left(outcome.typedFrom) + outcome.typedText;
    const QString& changed = outcome.changed;
    const qsizetype prefix = CommonPrefix(typedWindow, changed);
    const bool textChanges = typedWindow != changed;
    m_autoRevision = -1;
    m_autoStop = -1;
    if (textChanges || !outcome.closers.isEmpty()) {
        cursor.beginEditBlock();
        if (textChanges) {
            const qsizetype suffix = CommonSuffix(
                typedWindow, changed, std::min(typedWindow.size(), changed.size()) - prefix);
            cursor.setPosition(windowStart + int(prefix));
            cursor.setPosition(windowStart + int(typedWindow.size() - suffix),
                               QTextCursor::KeepAnchor);
            cursor.insertText(changed.mid(prefix, changed.size() - prefix - suffix));
        }
        const int caret = windowStart + int(changed.size());
        cursor.setPosition(caret);
        if (!outcome.closers.isEmpty()) {
            cursor.insertText(outcome.closers);
            cursor.setPosition(caret);
        }
        cursor.endEditBlock();
        m_autoRevision = document->revision();
        if (outcome.stop >= 0)
            m_autoStop = windowStart + outcome.stop;
    }
    if (outcome.stepOver)
        cursor.movePosition(QTextCursor::NextCharacter);
    m_box->setTextCursor(cursor);
    m_box->ensureCursorVisible();
    return true;
}

bool CPunctuationTyping::RemoveEmptyPair()
{
    QTextCursor cursor = m_box->textCursor();
    const int position = cursor.position();
    if (cursor.hasSelection() || position == 0)
        return false;
    const QTextDocument* document = m_box->document();
    const QChar closing = ClosingOf(document->characterAt(position - 1));
    if (closing.isNull() || document->characterAt(position) != closing)
        return false;
    cursor.setPosition(position - 1);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_box->setTextCursor(cursor);
    m_box->ensureCursorVisible();
    return true;
}

void CPunctuationTyping::NewParagraph()
{
    QTextCursor cursor = m_box->textCursor();
    const bool separate = RightAfterAutomaticChange();
    if (separate)
        cursor.beginEditBlock();
    cursor.insertBlock();
    if (separate)
        cursor.endEditBlock();
    m_autoRevision = -1;
    m_autoStop = -1;
    // A paragraph split off before its own indent keeps that indent alone.
    const QString rest = cursor.block().text();
    if (rest.isEmpty() || !(rest[0] == u' ' || rest[0] == u'\t' || rest[0] == u'\u3000')) {
        cursor.beginEditBlock();
        cursor.insertText(kIndent);
        cursor.endEditBlock();
        m_autoRevision = m_box->document()->revision();
    }
    m_box->setTextCursor(cursor);
    m_box->ensureCursorVisible();
}
