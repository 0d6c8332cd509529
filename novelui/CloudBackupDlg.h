#pragma once

#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"

#include <QDialog>

class CBackgroundWork;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// 云备份: the WebDAV server, account, remote folder, versions to keep and automatic backup, kept
// in data/cloud.ini with the password in the keyring (or data/cloud.secret); a connection test
// on a worker thread that answers in plain words and offers to trust a certificate the system
// does not; and the way to a backup or a restore, which the dialog asks for by signals after
// saving. Controls carry object names for the tests.
class CCloudBackupDlg : public QDialog
{
    Q_OBJECT
public:
    // programFolder ends with "/".
    explicit CCloudBackupDlg(const QString& programFolder, QWidget* parent = nullptr);

    // Writes cloud.ini and the password; false, with the reason shown in a box, when either
    // fails or the fields cannot be saved. The dialog stays open either way.
    bool Save();
    // Starts the connection test with the fields' values; the answer lands in the result line.
    void TestConnection();
    bool Testing() const;
    CBackgroundWork* Work() const { return m_work; }

    void reject() override;

    // What a connection test found (defined where the test runs).
    struct TestOutcome;

signals:
    void backupRequested();
    void restoreRequested();
    // Once a test's answer is shown (after any question about the certificate).
    void connectionTested();

private:
    CloudSettings FieldSettings() const;
    void ShowOutcome(const TestOutcome& outcome);
    void AskToTrust(const TestOutcome& outcome);
    void ShowResult(const QString& text);
    void UpdateWarning();
    void ShowPlace(const SecretResult& read);
    // Saves with a server set, then emits the request and closes.
    void SaveAndClose(void (CCloudBackupDlg::*request)());

    QString m_programFolder;
    CSecretStore m_secrets;
    // The account whose password was loaded, so that a changed account leaves no old password.
    QString m_loadedUser;
    QString m_loadedServer;
    // The certificate key the writer trusted, for this server.
    QString m_pinnedKey;
    CBackgroundWork* m_work;
    QLineEdit* m_server;
    QLabel* m_httpWarning;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_folder;
    QSpinBox* m_keep;
    QCheckBox* m_auto;
    QLabel* m_place;
    QPushButton* m_test;
    QLabel* m_result;
};
