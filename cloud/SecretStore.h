#pragma once

#include <QString>

// Where a password is kept.
enum class SecretPlace {
    // The desktop's secret service (GNOME Keyring, KWallet …).
    Keyring,
    // data/cloud.secret, a file only its owner can read.
    File,
};

struct SecretResult {
    bool ok = true;
    // After a read: whether a password was there.
    bool found = false;
    SecretPlace place = SecretPlace::File;
    // Why it failed, for the writer; never holds the password.
    QString message;
    explicit operator bool() const { return ok; }
};

// Keeps the backup account's password: in the desktop's keyring when its secret service answers,
// otherwise in data/cloud.secret with mode 0600. The keyring's answers are waited for on a local
// event loop for a bounded time, so that the command line and the window can ask synchronously
// and a missing or hung service costs at most that time; without a session bus it is not asked.
// The password is never written to a log or a message.
class CSecretStore
{
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    // programFolder ends with "/".
    explicit CSecretStore(const QString& programFolder, int timeoutMs = kDefaultTimeoutMs);

    // Where Write puts a password; the first call asks the keyring whether it answers.
    SecretPlace Place();
    // Looks in the keyring and then in the file, which holds a password saved while no keyring
    // answered.
    SecretResult Read(const QString& user, const QString& server, QString& password);
    // Into Place(); a copy the file held is removed once the keyring has it.
    SecretResult Write(const QString& user, const QString& server, const QString& password);
    // From both places.
    SecretResult Remove(const QString& user, const QString& server);

    // The name the password goes under: "<user>@<server>".
    static QString Key(const QString& user, const QString& server);
    QString FilePath() const;

private:
    enum class Keyring { Unknown, Answers, Absent };

    SecretResult ReadFile(const QString& key, QString& password);
    SecretResult WriteFile(const QString& key, const QString& password);
    SecretResult RemoveFromFile(const QString& key);

    QString m_programFolder;
    int m_timeoutMs;
    Keyring m_keyring = Keyring::Unknown;
};
