#include "support/DavServer.h"

#include "support/PageServer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

const QString kApache = QStringLiteral("/usr/sbin/apache2");
const QString kModules = QStringLiteral("/usr/lib/apache2/modules/");
// Apache refuses to serve as root; its children then run as the account Debian's package makes.
const char* const kServerAccount = "www-data";
constexpr int kWaitMs = 10000;
constexpr int kPollMs = 20;
constexpr int kStopGraceMs = 500;
constexpr int kPortTries = 5;

// The account the server's children run as when we are root; false when we are not, as then
// they run as we do and own what they write.
bool ServerAccount(uid_t& uid, gid_t& gid)
{
    if (::geteuid() != 0)
        return false;
    const passwd* account = ::getpwnam(kServerAccount);
    if (!account)
        return false;
    uid = account->pw_uid;
    gid = account->pw_gid;
    return true;
}

bool Run(const QString& program, const QStringList& arguments, const QByteArray& input,
         QByteArray* output, QString& error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kWaitMs)) {
        error = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    // Secrets go through standard input, never onto a command line others can read.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = program + QStringLiteral(" failed: ") +
                QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

bool Listens(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<quint16>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The DER bytes of the first block of a PEM file.
QByteArray PemBody(const QByteArray& pem)
{
    const int begin = pem.indexOf('\n', pem.indexOf("-----BEGIN"));
    const int end = pem.indexOf("-----END");
    if (begin < 0 || end < begin)
        return QByteArray();
    return QByteArray::fromBase64(pem.mid(begin + 1, end - begin - 1));
}

// Apache's log escapes quotes, backslashes, control and non-ASCII bytes; undone here so that
// a test compares paths as it wrote them.
QString DecodeLogLine(const QByteArray& line)
{
    QByteArray bytes;
    bytes.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            bytes += line[i];
            continue;
        }
        const char next = line[++i];
        if (next == 'x' && i + 2 < line.size()) {
            bool ok = false;
            const int value = line.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        switch (next) {
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 't':
            bytes += '\t';
            break;
        default:
            bytes += next;
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

CDavServer::CDavServer(const QString& user, const QString& password)
    : m_user(user), m_password(password)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that a server that does not stop is ended with all its
    // children; and a SIGTERM when we die, so that a crashed test leaves no server behind.
    m_process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

CDavServer::~CDavServer()
{
    Stop();
}

bool CDavServer::SetFull(bool full)
{
    QFile flag(PathOf(QStringLiteral("full")));
    if (!full)
        return !flag.exists() || flag.remove();
    return flag.open(QIODevice::WriteOnly);
}

bool CDavServer::Start(QString* error)
{
    if (IsRunning())
        return true;
    QString why;
    if (StartOnce(why))
        return true;
    if (error)
        *error = why;
    return false;
}

bool CDavServer::StartOnce(QString& error)
{
    if (!Prepare(error))
        return false;
    // A port found free may be taken before Apache binds it: then another one. Once served, the
    // port stays, as a client keeps the address.
    const bool portChosen = m_port != 0;
    for (int attempt = 0; attempt < (portChosen ? 1 : kPortTries); ++attempt) {
        if (!portChosen)
            m_port = CPageServer::UnusedPort();
        if (!WriteConfig(error) || !Launch(error))
            return false;
        if (WaitUntilListening(error))
            return true;
        if (portChosen || !error.contains(QStringLiteral("could not bind")))
            return false;
    }
    return false;
}

void CDavServer::Stop()
{
    if (!IsRunning())
        return;
    // An idle Apache stops cleanly at once; one in the middle of a request lets its children
    // wait seconds for the client, so that they are cut short, as a server that goes away is.
    const qint64 group = m_process.processId();
    m_process.terminate();
    if (!m_process.waitForFinished(kStopGraceMs)) {
        // The main process is not yet reaped, so the group is still surely ours.
        ::kill(static_cast<pid_t>(-group), SIGKILL);
        m_process.waitForFinished(kWaitMs);
    }
}

bool CDavServer::Restart(QString* error)
{
    Stop();
    return Start(error);
}

QString CDavServer::Url() const
{
    return QStringLiteral("%1://127.0.0.1:%2/dav/")
        .arg(m_https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

QString CDavServer::Folder() const
{
    return PathOf(QStringLiteral("dav"));
}

bool CDavServer::Plant(const QString& path, const QByteArray& bytes)
{
    const QStringList parts = path.split(u'/');
    if (path.isEmpty() || parts.contains(QString()) || parts.contains(QStringLiteral(".")) ||
        parts.contains(QStringLiteral("..")))
        return false;
    QString at = Folder();
    for (int i = 0; i + 1 < parts.size(); ++i) {
        at += u'/' + parts[i];
        if (!QFileInfo(at).isDir() && (!QDir().mkdir(at) || !GiveToServer(at)))
            return false;
    }
    QFile file(at + u'/' + parts.last());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush() && GiveToServer(file.fileName());
}

QString CDavServer::CertificatePath() const
{
    return PathOf(QStringLiteral("cert.pem"));
}

QStringList CDavServer::Requests() const
{
    QFile log(PathOf(QStringLiteral("logs/access.log")));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logOffset))
        return QStringList();
    QList<QByteArray> written = log.readAll().split('\n');
    // The last piece is empty, or a line Apache is still writing.
    written.removeLast();
    QStringList lines;
    for (const QByteArray& line : written)
        lines << DecodeLogLine(line);
    return lines;
}

int CDavServer::CountRequests(const QString& method) const
{
    const QStringList lines = Requests();
    if (method.isEmpty())
        return lines.size();
    int count = 0;
    for (const QString& line : lines) {
        if (line.section(u' ', 0, 0) == method)
            ++count;
    }
    return count;
}

void CDavServer::ClearRequests()
{
    // Apache appends to the log it holds open, so lines are skipped rather than cut off.
    m_logOffset = QFileInfo(PathOf(QStringLiteral("logs/access.log"))).size();
}

QString CDavServer::ErrorLog() const
{
    QFile log(PathOf(QStringLiteral("logs/error.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll());
}

bool CDavServer::Prepare(QString& error)
{
    if (m_prepared)
        return true;
    if (!m_root.isValid()) {
        error = QStringLiteral("no temporary folder: ") + m_root.errorString();
        return false;
    }
    for (const char* folder : {"dav", "lock", "logs", "run", "empty"}) {
        if (!QDir(m_root.path()).mkpath(QString::fromLatin1(folder))) {
            error = QStringLiteral("cannot make ") + PathOf(QString::fromLatin1(folder));
            return false;
        }
    }
    const QString users = PathOf(QStringLiteral("users"));
    if (!Run(QStringLiteral("htpasswd"), {"-i", "-c", "-B", "-C", "5", users, m_user},
             m_password.toUtf8(), nullptr, error))
        return false;
    if (m_https && !MakeCertificate(error))
        return false;
    uid_t uid = 0;
    gid_t gid = 0;
    if (::geteuid() == 0 && !ServerAccount(uid, gid)) {
        error = QStringLiteral("Apache does not serve as root, and there is no user ") +
                QString::fromLatin1(kServerAccount);
        return false;
    }
    if (::geteuid() == 0) {
        // The children may pass through our folder to what they serve, but not list it.
        if (!QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ExeGroup |
                                                      QFile::ExeOther) ||
            !GiveToServer(Folder()) || !GiveToServer(PathOf(QStringLiteral("lock"))) ||
            !GiveToServer(users)) {
            error = QStringLiteral("cannot hand the served folder to ") +
                    QString::fromLatin1(kServerAccount);
            return false;
        }
    }
    m_prepared = true;
    return true;
}

bool CDavServer::MakeCertificate(QString& error)
{
    const QString key = PathOf(QStringLiteral("key.pem"));
    if (!Run(QStringLiteral("openssl"),
             {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", key, "-out", CertificatePath(), "-days", "2", "-subj", "/CN=127.0.0.1",
              "-addext", "subjectAltName=IP:127.0.0.1"},
             QByteArray(), nullptr, error))
        return false;
    QByteArray publicKey;
    if (!Run(QStringLiteral("openssl"), {"pkey", "-in", key, "-pubout", "-outform", "DER"},
             QByteArray(), &publicKey, error))
        return false;
    QFile certificate(CertificatePath());
    if (!certificate.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read ") + CertificatePath();
        return false;
    }
    const QByteArray der = PemBody(certificate.readAll());
    m_certificateSha256 = QString::fromLatin1(
        QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper());
    m_publicKeyPin =
        QStringLiteral("sha256//") +
        QString::fromLatin1(
            QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toBase64());
    return !der.isEmpty() && !publicKey.isEmpty();
}

bool CDavServer::WriteConfig(QString& error) const
{
    const auto quoted = [this](const char* name) {
        return u'"' + PathOf(QString::fromLatin1(name)) + u'"';
    };
    QStringList lines{
        QStringLiteral("ServerRoot ") + quoted(""),
        QStringLiteral("ServerName 127.0.0.1"),
        QStringLiteral("Listen 127.0.0.1:%1").arg(m_port),
        QStringLiteral("PidFile ") + quoted("run/apache2.pid"),
        QStringLiteral("DefaultRuntimeDir ") + quoted("run"),
    };
    QStringList modules{"mpm_event",  "authn_core", "authn_file", "authz_core", "authz_user",
                        "auth_basic", "dav",        "dav_fs",     "alias",      "rewrite"};
    if (m_https)
        modules << QStringLiteral("ssl");
    for (const QString& module : modules)
        lines << QStringLiteral("LoadModule %1_module %2mod_%1.so").arg(module, kModules);
    uid_t uid = 0;
    gid_t gid = 0;
    if (ServerAccount(uid, gid)) {
        lines << QStringLiteral("User ") + QString::fromLatin1(kServerAccount)
              << QStringLiteral("Group ") + QString::fromLatin1(kServerAccount);
    }
    // One child with a few threads starts fast and serves a benchmark's parallel transfers.
    lines << QStringLiteral("StartServers 1") << QStringLiteral("ServerLimit 4")
          << QStringLiteral("ThreadsPerChild 16") << QStringLiteral("MaxRequestWorkers 64")
          << QStringLiteral("MinSpareThreads 8") << QStringLiteral("MaxSpareThreads 64")
          << QStringLiteral("ErrorLog ") + quoted("logs/error.log")
          << QStringLiteral("LogLevel warn") << QStringLiteral("LogFormat \"%m %U %>s\" requests")
          << QStringLiteral("CustomLog ") + quoted("logs/access.log") + QStringLiteral(" requests")
          << QStringLiteral("DocumentRoot ") + quoted("empty")
          << QStringLiteral("DAVLockDB ") + quoted("lock/davlock")
          << QStringLiteral("<Directory />") << QStringLiteral("    Require all denied")
          << QStringLiteral("    AllowOverride None") << QStringLiteral("</Directory>")
          << QStringLiteral("Alias /dav ") + quoted("dav")
          << QStringLiteral("<Directory ") + quoted("dav") + u'>' << QStringLiteral("    Dav On")
          << QStringLiteral("    AuthType Basic") << QStringLiteral("    AuthName \"dav\"")
          << QStringLiteral("    AuthBasicProvider file")
          << QStringLiteral("    AuthUserFile ") + quoted("users")
          << QStringLiteral("    Require valid-user")
          // Per folder, the rule runs after authentication: a stranger still gets 401.
          << QStringLiteral("    RewriteEngine On")
          << QStringLiteral("    RewriteCond ") + quoted("full") + QStringLiteral(" -f")
          << QStringLiteral("    RewriteCond %{REQUEST_METHOD} ^(PUT|MKCOL)$")
          << QStringLiteral("    RewriteRule ^ - [R=507,L]") << QStringLiteral("</Directory>");
    if (m_https) {
        lines << QStringLiteral("SSLEngine on")
              << QStringLiteral("SSLCertificateFile ") + quoted("cert.pem")
              << QStringLiteral("SSLCertificateKeyFile ") + quoted("key.pem");
    }
    QFile config(PathOf(QStringLiteral("httpd.conf")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        config.write(lines.join(u'\n').toUtf8() + '\n') < 0 || !config.flush()) {
        error = QStringLiteral("cannot write ") + config.fileName();
        return false;
    }
    return true;
}

bool CDavServer::Launch(QString& error)
{
    // A pid file left by an earlier run would pass for this one's.
    QFile::remove(PathOf(QStringLiteral("run/apache2.pid")));
    m_process.start(kApache, {QStringLiteral("-f"), PathOf(QStringLiteral("httpd.conf")),
                              QStringLiteral("-DFOREGROUND")});
    if (!m_process.waitForStarted(kWaitMs)) {
        error = kApache + QStringLiteral(" did not start: ") + m_process.errorString();
        return false;
    }
    return true;
}

bool CDavServer::WaitUntilListening(QString& error)
{
    // Apache writes its pid file once it has bound its port; a connection before that could
    // reach another program on a port that was taken under us.
    const QByteArray pid = QByteArray::number(m_process.processId());
    QFile pidFile(PathOf(QStringLiteral("run/apache2.pid")));
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        if (!IsRunning()) {
            error = QStringLiteral("Apache ended: ") + QString::fromLocal8Bit(m_process.readAll()) +
                    ErrorLog();
            return false;
        }
        if (pidFile.open(QIODevice::ReadOnly)) {
            const bool ours = pidFile.readAll().trimmed() == pid;
            pidFile.close();
            if (ours && Listens(m_port))
                return true;
        }
        // Returns at once should Apache end; otherwise a short pause between looks.
        m_process.waitForFinished(kPollMs);
    }
    error = QStringLiteral("Apache did not listen on port %1 in time: ").arg(m_port) + ErrorLog();
    Stop();
    return false;
}

bool CDavServer::GiveToServer(const QString& path) const
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!ServerAccount(uid, gid))
        return true;
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

QString CDavServer::PathOf(const QString& name) const
{
    return name.isEmpty() ? m_root.path() : m_root.filePath(name);
}
