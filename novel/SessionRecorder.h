#pragma once

#include "base/FileResult.h"
#include "novel/WritingLog.h"

#include <QObject>
#include <QTimer>

// Turns the 字 the editors add into writing sessions for the writing log. A session ends after
// kIdleSeconds without an addition, when its novel is switched or closed, and at program end;
// its end is the time of its last addition, so the pause is not counted as writing.
class CSessionRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIdleSeconds = 10 * 60;
    static inline const QString kEditor = QStringLiteral("编辑器");
    static inline const QString kWritingRoom = QStringLiteral("小黑屋");

    // The recorder of a program folder (ends with "/"), made on first use and owned by the
    // application object.
    static CSessionRecorder* ForFolder(const QString& programFolder);

    CSessionRecorder(const QString& programFolder, CWritingLog::Clock clock = {},
                     QObject* parent = nullptr);
    ~CSessionRecorder() override;

    // words (negative: deleted) added just now in novelId by source (the field that counts them).
    void AddWords(const QObject* source, const QString& novelId, qint64 words,
                  const QString& where = kEditor);
    // Ends the open session when source fed it: its novel is switched or closed.
    void EndFor(const QObject* source);
    // Ends the open session and writes it; the result of the write. A session that could not be
    // written is kept and written with the next one.
    FileResult End();
    // Ends the open session when it has been idle long enough by the clock.
    void EndIfIdle();
    bool InSession() const { return m_open; }
    void SetIdleCheckMs(int ms) { m_idle.setInterval(ms); }

private:
    QDateTime Now() const;

    CWritingLog m_log;
    CWritingLog::Clock m_clock;
    QTimer m_idle;
    bool m_open = false;
    WritingSession m_session;
    const QObject* m_source = nullptr;
    QList<WritingSession> m_unwritten;
    FileResult m_lastWrite;
};
