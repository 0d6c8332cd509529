/*
 * Lets the writer edit the backup account, test it against the server and save it. The fields are
 * the working copy: a test uses them as they stand, and only Save writes them, the settings to
 * their file and the password to the secret store. A test runs on a worker that fills a shared
 * outcome, which is then shown in the dialog or, for a certificate that is not trusted, becomes a
 * question whose acceptance pins the key and tests again. Requests to back up or restore are
 * emitted only after a successful save.
 */
#include "novelui/CloudBackupDlg.h"

#include "base/BackgroundWork.h"
#include "novelui/PageDecor.h"
#include "online/WebDav.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>

namespace
{

const QString kTitle = QStringLiteral("Scribora");

} // namespace

// What a connection test found, handed from the worker thread to the window's.
struct CCloudBackupDlg::TestOutcome {
    enum class Kind { Reached, FolderMissing, Failed, Untrusted };
    // Failed is the starting value, so an outcome counts as anything better only where RunTest
    // says so.
    Kind kind = Kind::Failed;
    DavError error = DavError::None;
    QString detail;
    // For Untrusted: the key the server shows and its fingerprint, or why they could not be had.
    QString offeredKey;
    // Shown to the writer for comparison; what gets pinned is offeredKey.
    QString fingerprint;
};

namespace
{

using Outcome = CCloudBackupDlg::TestOutcome;

Outcome Failed(const DavReply& reply)
{
    Outcome outcome;
    outcome.error = reply.error;
    outcome.detail = reply.message;
    return outcome;
}

// A listing shows the account and the folder; a tiny file written and deleted shows that a
// backup can write there (a full or read-only account lists fine).
Outcome RunTest(const DavAccount& account, const CWorkProgress& progress)
{
    CWebDav dav(account);
    // Closing the dialog cancels the work, which ends the request under way.
    dav.SetCancel(&progress);
    // The writer waits for the answer: a busy server says so at once rather than after retries.
    dav.SetMaxTries(1);
    QList<DavEntry> entries;
    // Only the reply matters here; the entries themselves are not looked at.
    const DavReply listed = dav.List(QString(), entries);
    Outcome outcome;
    // Tested before the general failure, because a missing folder is no obstacle to a backup. The
    // write probe is skipped, as there is no folder yet to write into.
    if (listed.error == DavError::NotFound) {
        outcome.kind = Outcome::Kind::FolderMissing;
        return outcome;
    }
    if (listed.error == DavError::Untrusted || listed.error == DavError::PinMismatch) {
        // The error is kept whichever way the key fetch goes, so the dialog can still tell an
        // untrusted certificate from one that differs from the pinned key. The kind becomes
        // Untrusted only with a key in hand to offer; otherwise it stays Failed and the detail
        // gives the reason the fetch failed.
        outcome = Failed(listed);
        QString error;
        if (dav.FetchServerKey(outcome.offeredKey, outcome.fingerprint, error))
            outcome.kind = Outcome::Kind::Untrusted;
        else
            outcome.detail = error;
        return outcome;
    }
    if (!listed)
        return Failed(listed);
    // The random number is padded to eight hex digits, 255 giving .scribora-probe-000000ff, so
    // that tests from two computers hardly ever meet on one name.
    const QString probe = QStringLiteral(".scribora-probe-%1")
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (const DavReply put = dav.Put(probe, QByteArrayLiteral("Scribora")); !put)
        return Failed(put);
    // An account that can write but not delete fails the test too.
    if (const DavReply removed = dav.Delete(probe); !removed)
        return Failed(removed);
    outcome.kind = Outcome::Kind::Reached;
    return outcome;
}

} // namespace

// The fields are filled before their signals are connected, so loading does not clear the pinned
// key just read. It also means the plain-HTTP warning has to be set once by hand at the end.
CCloudBackupDlg::CCloudBackupDlg(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_secrets(programFolder),
      m_work(new CBackgroundWork(this)), m_server(new QLineEdit(this)),
      m_httpWarning(new QLabel(QStringLiteral("这个地址不加密，密码和书稿会以明文传送。"), this)),
      m_user(new QLineEdit(this)), m_password(new QLineEdit(this)), m_folder(new QLineEdit(this)),
      m_keep(new QSpinBox(this)),
      m_auto(new QCheckBox(QStringLiteral("保存后几分钟自动备份"), this)),
      m_place(new QLabel(this)), m_test(new QPushButton(QStringLiteral("测试连接"), this)),
      m_result(new QLabel(this))
{
    setWindowTitle(QStringLiteral("云备份"));
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setPlaceholderText(QStringLiteral("https://dav.jianguoyun.com/dav/"));
    m_httpWarning->setObjectName(QStringLiteral("httpWarning"));
    m_httpWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_httpWarning->setWordWrap(true);
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_folder->setObjectName(QStringLiteral("folder"));
    m_keep->setObjectName(QStringLiteral("keep"));
    // The range comes before the stored value, since QSpinBox clamps what it is given: a number
    // above kMaxKeep would show as kMaxKeep and be saved as that.
    m_keep->setRange(CloudSettings::kMinKeep, CloudSettings::kMaxKeep);
    m_auto->setObjectName(QStringLiteral("autoBackup"));
    m_place->setObjectName(QStringLiteral("secretPlace"));
    m_place->setWordWrap(true);
    m_test->setObjectName(QStringLiteral("testConnection"));
    m_result->setObjectName(QStringLiteral("testResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FileResult loaded;
    const CloudSettings settings = CloudSettings::Read(programFolder, &loaded);
    m_server->setText(settings.server);
    m_user->setText(settings.user);
    m_folder->setText(settings.folder);
    m_keep->setValue(settings.keep);
    m_auto->setChecked(settings.autoBackup);
    m_pinnedKey = settings.pinnedKey;
    if (!loaded)
        m_result->setText(PageDecor::FailureText(QStringLiteral("读取云备份设置"), loaded));
    SecretResult read;
    // A password is filed under user and server together, so without both there is nothing to look
    // up. The pair is remembered so that Save can remove this entry if the account changes.
    if (!settings.server.isEmpty() && !settings.user.isEmpty()) {
        QString password;
        read = m_secrets.Read(settings.user, settings.server, password);
        m_password->setText(password);
        m_loadedUser = settings.user;
        m_loadedServer = settings.server;
    }
    ShowPlace(read);

    auto* backup = new QPushButton(QStringLiteral("立即备份"), this);
    backup->setObjectName(QStringLiteral("backupNow"));
    auto* restore = new QPushButton(QStringLiteral("从云端恢复…"), this);
    restore->setObjectName(QStringLiteral("restore"));
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));

    auto* test = new QHBoxLayout;
    test->addWidget(m_test);
    test->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backup);
    buttons->addWidget(restore);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("服务器地址:"), m_server);
    form->addRow(QString(), m_httpWarning);
    form->addRow(QStringLiteral("用户名:"), m_user);
    form->addRow(QStringLiteral("密码:"), m_password);
    form->addRow(QString(),
                 PageDecor::MakeStaticText(QStringLiteral("请使用服务商提供的应用密码"), this));
    form->addRow(QStringLiteral("远程文件夹:"), m_folder);
    form->addRow(QStringLiteral("保留版本数:"), m_keep);
    form->addRow(QString(), m_auto);
    form->addRow(QString(), m_place);
    form->addRow(test);
    form->addRow(m_result);
    form->addRow(buttons);
    setMinimumWidth(520);

    // textChanged follows every change, while textEdited below answers only to the writer's own
    // typing.
    connect(m_server, &QLineEdit::textChanged, this, &CCloudBackupDlg::UpdateWarning);
    // A trusted key belongs to the server it came from.
    connect(m_server, &QLineEdit::textEdited, this, [this] { m_pinnedKey.clear(); });
    connect(m_test, &QPushButton::clicked, this, &CCloudBackupDlg::TestConnection);
    connect(backup, &QPushButton::clicked, this,
            [this] { SaveAndClose(&CCloudBackupDlg::backupRequested); });
    connect(restore, &QPushButton::clicked, this,
            [this] { SaveAndClose(&CCloudBackupDlg::restoreRequested); });
    connect(save, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &CCloudBackupDlg::reject);
    UpdateWarning();
}

// Save and TestConnection both build on this, so a test tries what is on screen without saving it.
// The password is left out and is passed on untrimmed, since spaces may belong to it.
CloudSettings CCloudBackupDlg::FieldSettings() const
{
    CloudSettings settings;
    settings.server = m_server->text().trimmed();
    settings.user = m_user->text().trimmed();
    settings.folder = m_folder->text().trimmed();
    settings.keep = m_keep->value();
    settings.autoBackup = m_auto->isChecked();
    settings.pinnedKey = m_pinnedKey;
    return settings;
}

void CCloudBackupDlg::ShowPlace(const SecretResult& read)
{
    QString text = m_secrets.Place() == SecretPlace::Keyring
                       ? QStringLiteral("密码保存在系统的密钥环中。")
                       : QStringLiteral("没有可用的密钥环，密码保存在只有你能读取的文件 "
                                        "data/cloud.secret 中。");
    if (!read)
        text += u'\n' + read.message;
    m_place->setText(text);
}

void CCloudBackupDlg::ShowResult(const QString& text)
{
    m_result->setText(text);
    // A wrapped answer needs more height than the dialog had; it grows rather than cut it off.
    layout()->activate();
    // The layout is activated first so that it measures the new text. If 560 pixels are needed and
    // the dialog has 500, it grows to 560 at the same width; a shorter answer later does not
    // shrink it.
    const int needed = layout()->heightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void CCloudBackupDlg::UpdateWarning()
{
    m_httpWarning->setVisible(CloudSettings::IsPlainHttp(m_server->text()));
}

bool CCloudBackupDlg::Save()
{
    const CloudSettings settings = FieldSettings();
    // An empty server skips the check, so the writer can clear the account and still save.
    if (!settings.server.isEmpty()) {
        if (const QString problem = settings.Problem(); !problem.isEmpty()) {
            QMessageBox::warning(this, kTitle, problem);
            return false;
        }
    }
    // Settings go first: if they cannot be written, the stored passwords are left as they were.
    if (const FileResult written = settings.Write(m_programFolder); !written) {
        QMessageBox::warning(this, kTitle,
                             PageDecor::FailureText(QStringLiteral("保存云备份设置"), written));
        return false;
    }
    const bool account = !settings.server.isEmpty() && !settings.user.isEmpty();
    SecretResult stored;
    // A filled password replaces the stored one, and an emptied field removes it.
    if (account && !m_password->text().isEmpty())
        stored = m_secrets.Write(settings.user, settings.server, m_password->text());
    else if (account)
        stored = m_secrets.Remove(settings.user, settings.server);
    // The old account's password has no use once the settings name another.
    const bool moved = settings.user != m_loadedUser || settings.server != m_loadedServer;
    // The old entry goes only after the new one is stored. Changing user a to b writes b's
    // password, then removes a's; if writing b fails, a's is still there and the remembered pair
    // still names it for the next attempt.
    if (stored && moved && !m_loadedUser.isEmpty() && !m_loadedServer.isEmpty())
        stored = m_secrets.Remove(m_loadedUser, m_loadedServer);
    if (!stored) {
        QMessageBox::warning(this, kTitle, QStringLiteral("保存密码失败：") + stored.message);
        return false;
    }
    m_loadedUser = account ? settings.user : QString();
    m_loadedServer = account ? settings.server : QString();
    ShowPlace(stored);
    return true;
}

void CCloudBackupDlg::SaveAndClose(void (CCloudBackupDlg::*request)())
{
    // Save would accept an empty server, but a backup or a restore cannot do without one.
    if (m_server->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, kTitle, FieldSettings().Problem());
        return;
    }
    if (!Save())
        return;
    // The settings are already written when the signal goes out, so a receiver that reads them
    // gets the new values.
    emit(this->*request)();
    accept();
}

void CCloudBackupDlg::TestConnection()
{
    DavAccount account;
    QString problem;
    // Fields that make no account end the test here without touching the network, and
    // connectionTested is still emitted.
    if (!FieldSettings().MakeAccount(m_password->text(), account, problem)) {
        ShowResult(problem);
        emit connectionTested();
        return;
    }
    // Ends a test still under way before the next one starts on the same work object.
    m_work->Abandon();
    m_test->setEnabled(false);
    ShowResult(QStringLiteral("正在连接…"));
    auto outcome = std::make_shared<TestOutcome>();
    m_work->Start(
        [outcome, account](CWorkProgress& progress) { *outcome = RunTest(account, progress); },
        [this, outcome] {
            m_test->setEnabled(true);
            // For Untrusted, connectionTested is held back until the writer declines or the
            // repeated test has its own outcome.
            if (outcome->kind != TestOutcome::Kind::Untrusted) {
                ShowOutcome(*outcome);
                return;
            }
            // Asked once the work has wound up, so that a new test can start from the
            // answer.
            QMetaObject::invokeMethod(
                this, [this, outcome] { AskToTrust(*outcome); }, Qt::QueuedConnection);
        });
}

bool CCloudBackupDlg::Testing() const
{
    return m_work->IsRunning();
}

void CCloudBackupDlg::ShowOutcome(const TestOutcome& outcome)
{
    switch (outcome.kind) {
    case TestOutcome::Kind::Reached:
        ShowResult(QStringLiteral("连接成功，可以备份。"));
        break;
    case TestOutcome::Kind::FolderMissing:
        ShowResult(QStringLiteral("远程文件夹不存在，第一次备份时会创建它。"));
        break;
    case TestOutcome::Kind::Failed:
    case TestOutcome::Kind::Untrusted: {
        // The plain words first; what the transfer said beyond them on a line of its own.
        const QString words = CWebDav::ErrorText(outcome.error);
        // Details that begin with the plain words lose them, so nothing is said twice: words "X"
        // with detail "X 403" show "X。" and then "403" on the next line, while detail "X" alone
        // shows just "X。".
        QString more = outcome.detail;
        if (more.startsWith(words))
            more = more.mid(words.size()).trimmed();
        ShowResult(more.isEmpty() ? words + u'。' : words + u'。' + u'\n' + more);
        break;
    }
    }
    emit connectionTested();
}

void CCloudBackupDlg::AskToTrust(const TestOutcome& outcome)
{
    QMessageBox box(QMessageBox::Warning, kTitle,
                    CWebDav::ErrorText(outcome.error) + QStringLiteral("。指纹（SHA-256）：\n") +
                        outcome.fingerprint +
                        QStringLiteral("\n\n只有在你确认这就是你的服务器的指纹时才选择信任。"),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("信任此证书"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Enter pressed without reading must not trust the certificate.
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Yes) {
        ShowOutcome(outcome);
        return;
    }
    // The key is held only in the dialog until Save writes it. The new test picks it up through
    // FieldSettings, and if the server then shows yet another key, the question comes again.
    m_pinnedKey = outcome.offeredKey;
    TestConnection();
}

// The cancel button, Escape and closing the window all come through here, and a key trusted since
// the last save is dropped with the other edits.
void CCloudBackupDlg::reject()
{
    // A test is no work of the writer's: closing stops it.
    m_work->Abandon();
    QDialog::reject();
}
