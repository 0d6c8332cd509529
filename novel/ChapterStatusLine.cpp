#include "novel/ChapterStatusLine.h"

#include "base/TextCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextDocument>

CChapterStatusLine::CChapterStatusLine(QPlainTextEdit* text, QWidget* parent)
    : QLabel(parent), m_text(text)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(300);
    connect(&m_pause, &QTimer::timeout, this, &CChapterStatusLine::UpdateStatusLine);
}

QString CChapterStatusLine::Format(int lines, qsizetype bytes)
{
    return QStringLiteral("本章节共: %1 行, %2 字节(Bytes)").arg(lines).arg(bytes);
}

void CChapterStatusLine::UpdateStatusLine()
{
    m_pause.stop();
    QTextDocument* document = m_text->document();
    // The plain text layout measures its height in lines, and keeps it as blocks change.
    const int lines = qMax(1, qRound(document->documentLayout()->documentSize().height()));
    setText(Format(lines, TextCodec::FileByteCount(document->toPlainText())));
}

void CChapterStatusLine::ScheduleUpdate()
{
    m_pause.start();
}
