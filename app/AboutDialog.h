#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The about box: product and version, the program's path, the maker's contact lines, and a
// button (also Esc) that opens the maker's home page in a new tab while the box stays open.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString VersionText();

    QLabel* VersionLabel() const { return m_version; }
    QLineEdit* PathEdit() const { return m_path; }

public slots:
    // "软件主页" and Esc: open the home page, keep the box.
    void reject() override;

private:
    QLabel* m_version = nullptr;
    QLineEdit* m_path = nullptr;
};
