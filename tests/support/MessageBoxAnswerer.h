#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every message box that opens while it lives and keeps what each said. Message boxes
// run their own event loops, so a test can only answer them from a timer. The answers given to
// the constructor are used in turn; after them (or without any) a box is answered with OK, or
// closed as with Esc when it has no OK button.
class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers = {})
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
        m_timer.start(20);
    }

    QStringList texts;
    QStringList titles;

private:
    void Poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            texts.append(box->text());
            titles.append(box->windowTitle());
            QAbstractButton* button = nullptr;
            if (!m_answers.isEmpty())
                button = box->button(m_answers.takeFirst());
            else
                button = box->button(QMessageBox::Ok);
            if (button)
                button->click();
            else
                box->reject();
        }
    }

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};
