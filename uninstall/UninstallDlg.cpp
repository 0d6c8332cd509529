#include "uninstall/UninstallDlg.h"

#include "uninstall/HttpGet.h"
#include "uninstall/UninstallAboutDlg.h"
#include "uninstall/Uninstaller.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace
{

// Dialog units of the 9-point dialog font, in pixels.
QRect Du(int x, int y, int w, int h)
{
    constexpr double kX = 1.5;
    constexpr double kY = 1.625;
    return QRect(int(x * kX), int(y * kY), int(w * kX), int(h * kY));
}

QLabel* AddText(QWidget* parent, const QString& text, const QRect& where)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(where);
    return label;
}

QPushButton* AddButton(QWidget* parent, const QString& text, const QRect& where, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(where);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

CUninstallDlg::CUninstallDlg(const QString& installFolder, QWidget* parent)
    : QDialog(parent), m_installFolder(installFolder),
      // Read before an uninstall deletes data/server.ini, so the report goes where it was set.
      m_webSite(Uninstaller::WebSite(installFolder))
{
    const QString product = Uninstaller::ProductName();
    setWindowTitle(QStringLiteral("卸载 ") + product);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(Du(0, 0, 214, 115).size());
    if (!QApplication::windowIcon().isNull())
        setWindowIcon(QApplication::windowIcon());

    auto* question =
        AddText(this, QStringLiteral("你真的要卸载 ") + product + QStringLiteral(" 吗？"),
                Du(14, 10, 186, 10));
    question->setObjectName(QStringLiteral("question"));
    // Uninstalling takes back the installed files only; the writer's novels stay on the disk.
    AddText(this, QStringLiteral("你的小说库（xsdata 文件夹）会保留，不会被删除。"),
            Du(14, 24, 186, 10));

    auto* confirm = AddButton(this, QStringLiteral("确认"), Du(40, 42, 50, 16), "confirm");
    auto* cancel = AddButton(this, QStringLiteral("取消"), Du(124, 42, 50, 16), "cancel");
    // Enter must never uninstall: it takes 取消, wherever the focus is.
    confirm->setAutoDefault(false);
    cancel->setDefault(true);
    cancel->setFocus();
    connect(confirm, &QPushButton::clicked, this, &CUninstallDlg::OnConfirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    AddText(this, QStringLiteral("卸载时win7系统需使用管理员权限运行此程序"), Du(14, 70, 186, 10));
    auto* help =
        AddButton(this, QStringLiteral("如何用管理员权限运行程序"), Du(14, 86, 120, 16), "help");
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, &CUninstallDlg::OnAdminHelp);

    // There is no window menu to extend here: the about box hangs from the context menu.
    auto* about = new QAction(QStringLiteral("关于 Uninstall(&A)..."), this);
    about->setObjectName(QStringLiteral("about"));
    connect(about, &QAction::triggered, this, &CUninstallDlg::OnAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

CUninstallDlg::~CUninstallDlg()
{
    // Closed some other way than through done(): the report still goes out.
    if (!m_reported)
        SendUninstallReport();
}

QString CUninstallDlg::MessageTitle()
{
    return QStringLiteral("Uninstall");
}

void CUninstallDlg::done(int result)
{
    if (!m_reported)
        SendUninstallReport();
    QDialog::done(result);
}

void CUninstallDlg::OnConfirm()
{
    Uninstaller::DeleteListedFiles(m_installFolder);
    Uninstaller::RemoveEmptyFolders(m_installFolder);
    Uninstaller::RemoveShortcuts();
    QMessageBox::information(this, MessageTitle(), QStringLiteral("卸载成功,请重新启动操作系统"));
    accept();
}

void CUninstallDlg::OnAdminHelp()
{
    QDesktopServices::openUrl(QUrl(m_webSite + QStringLiteral("/adminrun")));
}

void CUninstallDlg::OnAbout()
{
    CUninstallAboutDlg about(this);
    about.exec();
}

void CUninstallDlg::SendUninstallReport()
{
    m_reported = true;
    QByteArray answer;
    HttpGet(Uninstaller::ReportUrl(m_webSite), answer);
}
