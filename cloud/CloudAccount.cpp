/*
 * Joins the stored settings and the password into a DavAccount. The settings are read first
 * because their user and server select the password in the secret store; the backup options are
 * filled in only after the account is made, so a failed load leaves them as they were.
 */
#include "cloud/CloudAccount.h"

#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"

#include <QSysInfo>

namespace CloudAccount
{

bool Load(const QString& programFolder, DavAccount& account, BackupOptions& options,
          QString& problem)
{
    FileResult loaded;
    const CloudSettings settings = CloudSettings::Read(programFolder, &loaded);
    if (!loaded) {
        problem = QStringLiteral("云备份设置无法读取：") + loaded.message;
        return false;
    }
    QString password;
    CSecretStore secrets(programFolder);
    const SecretResult read = secrets.Read(settings.user, settings.server, password);
    if (!read) {
        problem = QStringLiteral("云备份的密码无法读取：") + read.message;
        return false;
    }
    if (!settings.MakeAccount(password, account, problem))
        return false;
    options.keep = settings.keep;
    options.machine = MachineName();
    options.user = UserName();
    return true;
}

QString MachineName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("未命名电脑") : name;
}

QString UserName()
{
    // USER is tried before LOGNAME; with neither set the name is "?", so it is never empty.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.isEmpty() ? QStringLiteral("?") : name;
}

} // namespace CloudAccount
