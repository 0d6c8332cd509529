#pragma once

#include "novel/NovelTypesetting.h"
#include "novelui/TypesetHost.h"

#include <QDialog>

class CBackgroundWork;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "一键排版" of the editor's chapter or of the whole novel: the choice of blank lines, a preview
// of how many changes of each kind typesetting makes and of the paragraphs whose quotes cannot be
// paired, then 应用. The editor's chapter changes in its box as one edit; the other chapters of
// the novel are previewed and written on a worker thread, each keeping its previous version in
// the chapter history, and 取消 stops the writing between chapters.
class CTypesetDlg : public QDialog
{
    Q_OBJECT
public:
    CTypesetDlg(ITypesetHost* host, QWidget* parent);

    bool WholeNovel() const;
    TypesetOptions Options() const;
    // Starts the preview of the options chosen; previewDone comes once it is shown.
    void UpdatePreview();
    // Applies what the preview shows. The editor's chapter alone: the dialog is accepted. The
    // whole novel: the writing starts and applyDone says how it ended.
    bool Apply();
    bool Working() const;
    CBackgroundWork* Work() const { return m_work; }

    // During the writing, stops it between chapters and keeps the dialog open to tell how far
    // it came.
    void reject() override;

signals:
    void previewDone();
    // complete is false when the writing was stopped or failed.
    void applyDone(bool complete);

private:
    void ShowChapterPreview();
    void ShowNovelPreview(const NovelTypesetPreview& preview);
    void WriteNovel();
    void ShowWritten(const NovelTypesetWrite& written, const QString& chapterNote);
    void SetInputsEnabled(bool enabled);

    ITypesetHost* m_host;
    ITypesetHost::Snapshot m_snapshot;
    CBackgroundWork* m_work;
    QRadioButton* m_chapter;
    QRadioButton* m_novel;
    QRadioButton* m_noBlank;
    QRadioButton* m_oneBlank;
    QPlainTextEdit* m_preview;
    QLabel* m_status;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    bool m_changes = false;
    bool m_written = false;
};
