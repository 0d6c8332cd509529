#pragma once

#include <QDialog>

// The about box: product and version, the program's path, the maker's contact lines, and a
// button (also Esc) that asks for the maker's home page in a new tab while the box stays open.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    // webSite: the maker's home page, shown and asked for.
    explicit CAboutDlg(const QString& webSite, QWidget* parent = nullptr);

    static QString VersionText();

signals:
    void homePageRequested(const QString& url);

public slots:
    // "软件主页" and Esc: ask for the home page, keep the box.
    void reject() override;

private:
    QString m_webSite;
};
