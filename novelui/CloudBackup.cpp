/*
 * Runs a backup on a worker thread and turns its progress and outcome into a state, two texts and
 * signals. A save only arms a single-shot timer, and its timeout goes through the same BackupNow
 * as a direct request. The worker works on copies and writes into a shared outcome. The object's
 * own members change in callbacks delivered back to its thread, and each status change passes
 * through SetStatus, so listeners hear of it.
 */
#include "novelui/CloudBackup.h"

#include "base/BackgroundWork.h"
#include "base/FolderShared.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudSettings.h"

#include <QPointer>
#include <QTime>
#include <memory>

CCloudBackup* CCloudBackup::ForFolder(const QString& programFolder)
{
    return SharedForFolder<CCloudBackup>(programFolder);
}

CCloudBackup::CCloudBackup(const QString& programFolder, QObject* parent)
    : QObject(parent), m_programFolder(programFolder), m_work(new CBackgroundWork(this))
{
    m_auto.setSingleShot(true);
    m_auto.setInterval(kAutoDelayMs);
    connect(&m_auto, &QTimer::timeout, this, [this] {
        // A backup still running takes the newer save in its next turn.
        if (IsRunning())
            m_auto.start();
        else
            BackupNow();
    });
}

CCloudBackup::~CCloudBackup()
{
    // Cancels the backup and waits for its current request to end.
    m_work->Abandon();
}

bool CCloudBackup::IsRunning() const
{
    return m_work->IsRunning();
}

void CCloudBackup::Stop()
{
    m_work->Cancel();
}

void CCloudBackup::NoteSaved()
{
    // The setting is read again at each save, so switching it needs no restart. Starting an active
    // timer begins its wait anew: saves at minute 0 and minute 2 give a backup at minute 5.
    if (CloudSettings::Read(m_programFolder).autoBackup)
        m_auto.start();
}

void CCloudBackup::SetStatus(State state, const QString& text, const QString& details)
{
    m_state = state;
    m_status = text;
    m_details = details.isEmpty() ? text : details;
    emit statusChanged();
}

bool CCloudBackup::BackupNow()
{
    if (IsRunning())
        return true;
    DavAccount account;
    BackupOptions options;
    QString problem;
    if (!CloudAccount::Load(m_programFolder, account, options, problem)) {
        SetStatus(State::Failed, QStringLiteral("云备份：") + problem);
        emit finished(false);
        return false;
    }
    // This run takes in the save the timer was waiting for; a save made during the run arms it
    // again.
    m_auto.stop();
    auto outcome = std::make_shared<BackupOutcome>();
    // The worker's phases reach this thread queued; the object may be gone by then.
    QPointer<CCloudBackup> self(this);
    const auto phase = [self](const QString& text) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, text] {
                // A phase still queued when the run ends must not overwrite the final status.
                if (self && self->IsRunning())
                    self->SetStatus(State::Running, QStringLiteral("云备份：") + text);
            },
            Qt::QueuedConnection);
    };
    SetStatus(State::Running, QStringLiteral("云备份：开始…"));
    m_work->Start(
        [folder = m_programFolder, account, options, outcome, phase](CWorkProgress& progress) {
            CBackupRun run(folder, account, options);
            *outcome = run.Run(progress, phase);
        },
        [this, outcome] {
            const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
            if (!outcome->ok) {
                SetStatus(State::Failed,
                          QStringLiteral("云备份失败（%1）：%2").arg(time, outcome->message),
                          outcome->message);
            } else if (!outcome->conflictVersion.isEmpty()) {
                // A conflict is looked for only in a run that reports ok, yet it shows as Failed.
                // Novels A and B are joined so that the text reads 《A》《B》.
                SetStatus(State::Failed,
                          QStringLiteral("云备份有冲突（%1）：《%2》在另一台电脑上也改过")
                              .arg(time, outcome->conflictNovels.join(QStringLiteral("》《"))),
                          outcome->message);
            } else {
                SetStatus(State::Done,
                          outcome->unchanged ? QStringLiteral("云备份：%1 已是最新").arg(time)
                                             : QStringLiteral("云备份完成（%1），上传 %2 个文件")
                                                   .arg(time)
                                                   .arg(outcome->uploadedFiles),
                          outcome->message);
            }
            emit finished(outcome->ok);
        });
    return true;
}
