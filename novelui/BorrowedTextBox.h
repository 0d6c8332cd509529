#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>

class QPlainTextEdit;
class QWidget;

// A text box taken out of its page for a while, so that everything the page connected to it
// (typing aids, counts, saving, the crash journal) goes on unchanged wherever it is shown. Going
// out of scope puts it back exactly as it stood: parent, place among its siblings, geometry,
// visibility, frame and scroll bar.
class CBorrowedTextBox
{
public:
    explicit CBorrowedTextBox(QPlainTextEdit* box);
    ~CBorrowedTextBox();
    CBorrowedTextBox(const CBorrowedTextBox&) = delete;
    CBorrowedTextBox& operator=(const CBorrowedTextBox&) = delete;

    QPlainTextEdit* Box() const { return m_box; }

private:
    QPointer<QPlainTextEdit> m_box;
    QPointer<QWidget> m_home;
    // The sibling the box was stacked under, to stand under it again.
    QPointer<QWidget> m_above;
    QRect m_geometry;
    bool m_hidden;
    QFrame::Shape m_shape;
    Qt::ScrollBarPolicy m_verticalBar;
};
