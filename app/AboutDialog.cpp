#include "app/AboutDialog.h"

#include "controls/ControlStyle.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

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

} // namespace

QString CAboutDlg::VersionText()
{
    return QStringLiteral("Scribora Ver%1 正式版").arg(QStringLiteral("1.00"));
}

CAboutDlg::CAboutDlg(const QString& webSite, QWidget* parent) : QDialog(parent), m_webSite(webSite)
{
    setWindowTitle(QStringLiteral("关于  Scribora"));
    setFont(SongFont(12));
    setFixedSize(Du(0, 0, 318, 156).size());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setGeometry(Du(261, 7, 50, 22));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* home = new QPushButton(QStringLiteral("软件主页"), this);
    home->setGeometry(Du(261, 36, 50, 22));
    connect(home, &QPushButton::clicked, this, &CAboutDlg::reject);

    auto* icon = new QLabel(this);
    icon->setGeometry(Du(11, 17, 20, 20));
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32)
                        : QApplication::windowIcon().pixmap(32));

    AddText(this, VersionText(), Du(40, 10, 213, 8));
    AddText(this, QStringLiteral("版权所有 (C) Scribora 工作室"), Du(40, 30, 119, 8));
    AddText(this, QStringLiteral("软件主页：") + m_webSite, Du(40, 61, 200, 8));
    auto* path = new QLineEdit(QApplication::applicationFilePath(), this);
    path->setReadOnly(true);
    path->setGeometry(Du(40, 76, 272, 21));
    AddText(this, QStringLiteral("有任何问题或建议联系方式"), Du(40, 113, 119, 8));
    AddText(this, QStringLiteral("电子邮件：support@scribora.cn"), Du(40, 127, 160, 8));
    AddText(this, QStringLiteral("QQ：800012345"), Du(40, 139, 119, 8));
}

void CAboutDlg::reject()
{
    emit homePageRequested(m_webSite);
}
