/*
 * Stores and finds a password under one key, in the keyring through QtKeychain jobs or in a file
 * with a single record. Read, Write and Remove build the key and ask Place, which probes the
 * keyring once and keeps the answer in m_keyring. RunJob makes the asynchronous jobs look like
 * plain calls; when one of them times out, m_keyring becomes Absent and later calls go straight to
 * the file.
 */
#include "cloud/SecretStore.h"

#include "base/AtomicFile.h"
#include "base/FileNames.h"
#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "online/KeyFile.h"

#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <qt6keychain/keychain.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Part of the name of every keyring entry; with another value, passwords saved before would no
// longer be found.
const QString kService = QStringLiteral("Scribora");
// The labels WriteFile puts above the two values and ReadFile looks them up by, so both must use
// the same spelling.
const QString kAccount = QStringLiteral("[ACCOUNT]");
const QString kPassword = QStringLiteral("[PASSWORD]");

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString password;
};

// Runs a keyring job to its end or for at most timeoutMs. User input waits meanwhile, so that
// no click of the window's reaches code that is in the middle of a call.
JobOutcome RunJob(QKeychain::Job* job, int timeoutMs)
{
    JobOutcome outcome;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Connected before start, so that an early answer is not missed. With loop as the context the
    // connection ends with this function, and a late answer cannot write to the locals captured
    // here.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorText = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.password = read->textData();
        loop.quit();
    });
    // Otherwise a finished job would also delete itself, and the delete below would be the second
    // one.
    job->setAutoDelete(false);
    job->start();
    timer.start(timeoutMs);
    // A job may finish inside start. Its quit would then come before exec and have no effect, and
    // the loop would run until the timer.
    if (!outcome.finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (outcome.finished)
        delete job;
    else
        job->setAutoDelete(true); // a hung service may still answer; the job then goes by itself
    return outcome;
}

SecretResult Failure(SecretPlace place, const QString& message)
{
    SecretResult result;
    result.ok = false;
    result.place = place;
    result.message = message;
    return result;
}

SecretResult KeyringFailure(const QString& what, const JobOutcome& outcome)
{
    return Failure(
        SecretPlace::Keyring,
        what + (outcome.finished ? outcome.errorText : QStringLiteral("密钥环服务没有及时回应")));
}

} // namespace

CSecretStore::CSecretStore(const QString& programFolder, int timeoutMs)
    : m_programFolder(programFolder), m_timeoutMs(timeoutMs)
{
}

// Blanks at the ends do not make another account: " me " and "host" give "me@host".
QString CSecretStore::Key(const QString& user, const QString& server)
{
    QString key = TrimAsciiBlanks(user) + u'@' + TrimAsciiBlanks(server);
    // The key is one line of the file.
    return key.replace(u'\r', u' ').replace(u'\n', u' ');
}

QString CSecretStore::FilePath() const
{
    return m_programFolder + QStringLiteral("data/cloud.secret");
}

SecretPlace CSecretStore::Place()
{
    if (m_keyring == Keyring::Unknown) {
        // Set before the probe, because RunJob runs an event loop: a call that comes in meanwhile
        // finds a state and does not start a second probe.
        m_keyring = Keyring::Absent;
        // Without a session bus the keyring library would try to start one.
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            auto* probe = new QKeychain::ReadPasswordJob(kService);
            probe->setKey(QStringLiteral("Scribora probe"));
            const JobOutcome outcome = RunJob(probe, m_timeoutMs);
            // A missing entry is an answer too, so the probe needs no stored password to succeed.
            if (outcome.finished &&
                (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
                m_keyring = Keyring::Answers;
        }
    }
    return m_keyring == Keyring::Answers ? SecretPlace::Keyring : SecretPlace::File;
}

SecretResult CSecretStore::Read(const QString& user, const QString& server, QString& password)
{
    password.clear();
    const QString key = Key(user, server);
    SecretResult keyringFailure;
    if (Place() == SecretPlace::Keyring) {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(key);
        const JobOutcome outcome = RunJob(job, m_timeoutMs);
        // A service that hung once is not waited for again; the file serves from now on.
        if (!outcome.finished)
            m_keyring = Keyring::Absent;
        if (outcome.finished && outcome.error == QKeychain::NoError) {
            password = outcome.password;
            SecretResult result;
            result.found = true;
            result.place = SecretPlace::Keyring;
            return result;
        }
        if (!outcome.finished || outcome.error != QKeychain::EntryNotFound)
            keyringFailure = KeyringFailure(QStringLiteral("无法从密钥环读取密码："), outcome);
    }
    SecretResult fromFile = ReadFile(key, password);
    if (!fromFile.found)
        fromFile.place = Place();
    // The file's result counts when it has the password or the keyring reported no failure.
    // Otherwise the keyring's failure is returned, so that a password it may still hold is not
    // reported as absent.
    if (fromFile.found || keyringFailure)
        return fromFile;
    return keyringFailure;
}

SecretResult CSecretStore::Write(const QString& user, const QString& server,
                                 const QString& password)
{
    const QString key = Key(user, server);
    if (Place() == SecretPlace::File)
        return WriteFile(key, password);
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(password);
    const JobOutcome outcome = RunJob(job, m_timeoutMs);
    // This call still fails and leaves the file alone; the next Write goes to the file.
    if (!outcome.finished)
        m_keyring = Keyring::Absent;
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return KeyringFailure(QStringLiteral("无法把密码存入密钥环："), outcome);
    // Once the keyring holds it, a copy in the clear has no reason to stay.
    SecretResult result = RemoveFromFile(key);
    result.place = SecretPlace::Keyring;
    return result;
}

SecretResult CSecretStore::Remove(const QString& user, const QString& server)
{
    const QString key = Key(user, server);
    if (Place() == SecretPlace::Keyring) {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(key);
        const JobOutcome outcome = RunJob(job, m_timeoutMs);
        if (!outcome.finished)
            m_keyring = Keyring::Absent;
        // An entry that is not there counts as removed. After any other failure the file's copy
        // stays as it is.
        if (!outcome.finished ||
            (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound))
            return KeyringFailure(QStringLiteral("无法从密钥环删除密码："), outcome);
    }
    SecretResult result = RemoveFromFile(key);
    result.place = Place();
    return result;
}

SecretResult CSecretStore::ReadFile(const QString& key, QString& password)
{
    const QString path = FilePath();
    const QByteArray native = EncodeFileName(path);
    // Others may have been given access since the file was written (a copy, a chmod): taken
    // back before the password is read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // No file means that nothing is stored: ok, with found false.
        if (error == ENOENT)
            return SecretResult();
        return Failure(SecretPlace::File, path + QStringLiteral("：") + SystemErrorText(error));
    }
    struct stat st {
    };
    // Holds errno from before close, which may change it. A file of mode 0644 is set to 0600; one
    // that has 0600 already is left as it is.
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
        error = errno;
    ::close(fd);
    if (error)
        return Failure(SecretPlace::File, path + QStringLiteral("：") + SystemErrorText(error));

    QByteArray bytes;
    if (const FileResult read = ReadWholeFile(path, bytes, Links::Refuse); !read)
        return Failure(SecretPlace::File, path + QStringLiteral("：") + read.message);
    CKeyFile file;
    file.SetText(TextCodec::Decode(bytes));
    SecretResult result;
    // A record for another key reads as not found, not as an error.
    if (file.GetValue(kAccount) != key)
        return result;
    // Without the strict option, characters outside the alphabet would be skipped and a damaged
    // record would give a wrong password.
    const auto decoded = QByteArray::fromBase64Encoding(file.GetValue(kPassword).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Failure(SecretPlace::File, path + QStringLiteral("：密码的记录已损坏"));
    password = QString::fromUtf8(decoded.decoded);
    result.found = true;
    return result;
}

// Composes the record of one account. A password of a blank and "a" becomes "IGE=", which has no
// blank to lose.
SecretResult CSecretStore::WriteFile(const QString& key, const QString& password)
{
    // Base64 keeps blanks and line breaks of a password from the line reader's trimming; the
    // protection is the file's mode, not this.
    const QString text = kAccount + QStringLiteral("\r\n") + key + QStringLiteral("\r\n") +
                         kPassword + QStringLiteral("\r\n") +
                         QString::fromLatin1(password.toUtf8().toBase64()) + QStringLiteral("\r\n");
    const FileResult written = WriteOwnerOnlyFile(FilePath(), TextCodec::Encode(text));
    if (!written)
        return Failure(SecretPlace::File, FilePath() + QStringLiteral("：") + written.message);
    return SecretResult();
}

SecretResult CSecretStore::RemoveFromFile(const QString& key)
{
    QString password;
    // Reading first shows whose record it is, so another account's file stays. A file that cannot
    // be read gives its error and is not deleted.
    const SecretResult held = ReadFile(key, password);
    if (!held.found)
        return held;
    if (::unlink(EncodeFileName(FilePath()).constData()) != 0)
        return Failure(SecretPlace::File,
                       FilePath() + QStringLiteral("：") + SystemErrorText(errno));
    return SecretResult();
}
