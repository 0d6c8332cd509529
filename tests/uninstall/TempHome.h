#pragma once

#include "support/EnvironmentGuard.h"

#include <QDir>
#include <QTemporaryDir>

// A home folder of its own for a test: HOME and the XDG folders point into a temporary folder
// while alive, with a desktop folder made, so that shortcuts and the key store land there.
class CTempHome
{
public:
    CTempHome()
        : m_home("HOME", QFile::encodeName(m_dir.path())),
          m_config("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".config")))),
          m_data("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".local/share"))))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Desktop"));
    }

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }
    QString DesktopFolder() const { return m_dir.filePath(QStringLiteral("Desktop")); }
    QString MenuFolder() const
    {
        return m_dir.filePath(QStringLiteral(".local/share/applications/Scribora"));
    }
    QString KeyStoreFile() const
    {
        return m_dir.filePath(QStringLiteral(".config/scribora/registry/HKEY_LOCAL_MACHINE.ini"));
    }

private:
    QTemporaryDir m_dir;
    EnvironmentGuard m_home;
    EnvironmentGuard m_config;
    EnvironmentGuard m_data;
};
