#include "online/UpdateCheck.h"

#include "base/AtomicFile.h"
#include "base/TextLines.h"
#include "online/InetTransfer.h"
#include "online/KeyFile.h"
#include "online/UpdateLists.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <chrono>

CUpdateCheck::CUpdateCheck(const Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
}

CUpdateCheck::~CUpdateCheck()
{
    Stop();
}

void CUpdateCheck::Start()
{
    if (m_thread.joinable())
        return;
    m_finished = false;
    m_thread = std::thread([this] { Run(); });
}

void CUpdateCheck::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        if (m_transfer)
            m_transfer->Abandon();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool CUpdateCheck::WaitBeforeStart()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(m_settings.startDelayMs),
                    [this] { return m_stopping; });
    return !m_stopping;
}

int CUpdateCheck::GetDailyRandomId(const QString& programFolder, const QDate& today)
{
    const QString path = programFolder + QStringLiteral("data/randid.txt");
    CTextLines lines;
    lines.Load(path);
    QString line;
    int year = 2000, month = 1, day = 1, number = 0;
    if (lines.NextLine(line) && !line.isEmpty()) {
        // As sscanf "%d,%d,%d:%d": fields are read in order until one does not parse.
        int* const targets[] = {&year, &month, &day, &number};
        const char separators[] = {',', ',', ':', '\0'};
        qsizetype at = 0;
        for (int i = 0; i < 4; ++i) {
            while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
                ++at;
            qsizetype end = at;
            if (end < line.size() && (line[end] == u'-' || line[end] == u'+'))
                ++end;
            const qsizetype digits = end;
            while (end < line.size() && line[end] >= u'0' && line[end] <= u'9' && end - digits < 9)
                ++end;
            if (end == digits)
                break;
            *targets[i] = line.mid(at, end - at).toInt();
            at = end;
            if (i < 3) {
                if (at >= line.size() || line[at] != QLatin1Char(separators[i]))
                    break;
                ++at;
            }
        }
    }
    if (year == today.year() && month == today.month() && day == today.day())
        return number;
    // One value in 0 … 32767, as rand() after srand(time) gave.
    const int value = static_cast<int>(QRandomGenerator::global()->bounded(32768u));
    WriteWholeFile(path, QStringLiteral("%1,%2,%3:%4")
                             .arg(today.year())
                             .arg(today.month())
                             .arg(today.day())
                             .arg(value)
                             .toLatin1());
    return value;
}

QString CUpdateCheck::ConfigurationUrl(const QString& updateServer, int randomId)
{
    return updateServer +
           QStringLiteral("/scribora/main.asp?v=%1&rid=%2").arg(kProgramVersion).arg(randomId);
}

bool CUpdateCheck::StoreConfiguration(const QString& programFolder, const QByteArray& answer)
{
    const qsizetype marker = answer.indexOf("[HTML_END]");
    if (marker <= 0)
        return false;
    return static_cast<bool>(
        WriteWholeFile(programFolder + QStringLiteral("data/main.htm"), answer));
}

void CUpdateCheck::Run()
{
    CInetTransfer transfer;
    bool stored = false;
    if (WaitBeforeStart()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_transfer = &transfer;
        }
        const int rid = GetDailyRandomId(m_settings.programFolder, QDate::currentDate());
        QByteArray answer;
        const int result =
            transfer.FetchText(ConfigurationUrl(m_settings.updateServer, rid), answer);
        bool stopping = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            stopping = m_stopping;
        }
        if (result == CInetTransfer::Finished && !stopping)
            stored = StoreConfiguration(m_settings.programFolder, answer);
    }
    emit configurationDone();

    bool stopping = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopping = m_stopping;
    }
    if (stored && !stopping) {
        CKeyFile configuration;
        configuration.Load(m_settings.programFolder + QStringLiteral("data/main.htm"));
        if (configuration.HasKey(QStringLiteral("[FILE_LIST_BEGIN]"))) {
            UpdateLists::Context context{m_settings.programFolder, m_settings.programsFolder,
                                         m_settings.publisherKey, &transfer};
            QStringList log{UpdateLists::StartedText()};
            UpdateLists::ApplyFileList(context, log);
            UpdateLists::ApplyInstallList(context);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_transfer = nullptr;
    }
    m_finished = true;
    emit finished();
}
