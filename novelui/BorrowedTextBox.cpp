#include "novelui/BorrowedTextBox.h"

#include <QPlainTextEdit>

CBorrowedTextBox::CBorrowedTextBox(QPlainTextEdit* box)
    : m_box(box), m_home(box->parentWidget()), m_geometry(box->geometry()),
      m_hidden(box->isHidden()), m_shape(box->frameShape()),
      m_verticalBar(box->verticalScrollBarPolicy())
{
    if (m_home) {
        const QObjectList& siblings = m_home->children();
        for (qsizetype i = siblings.indexOf(box) + 1; i < siblings.size() && !m_above; ++i) {
            auto* sibling = qobject_cast<QWidget*>(siblings[i]);
            if (sibling && !sibling->isWindow())
                m_above = sibling;
        }
    }
}

CBorrowedTextBox::~CBorrowedTextBox()
{
    // Without its page the box has nowhere to go; it goes with whoever holds it.
    if (!m_box || !m_home)
        return;
    m_box->setParent(m_home);
    m_box->setGeometry(m_geometry);
    if (m_above)
        m_box->stackUnder(m_above);
    m_box->setFrameShape(m_shape);
    m_box->setVerticalScrollBarPolicy(m_verticalBar);
    m_box->setVisible(!m_hidden);
    // The writer goes on typing where they were.
    if (!m_hidden)
        m_box->setFocus();
}
