#pragma once

#include "novelui/TypesetHost.h"

#include <QObject>
#include <functional>

class CChapterEditor;
class CChapterListBox;
class QPlainTextEdit;
class QMenu;
class QWidget;

// The writer's tools on an editor page, in the chapter text's context menu: the current
// chapter to the clipboard in publishing form, the export of the novel and its typesetting.
class CEditPageTools : public QObject, public ITypesetHost
{
    Q_OBJECT
public:
    struct Page {
        CChapterListBox* list;
        QPlainTextEdit* text;
        const CChapterEditor* chapters;
        std::function<QString()> novelId;
        std::function<QWidget*()> dialogParent;
    };

    // programFolder ends with "/".
    CEditPageTools(const QString& programFolder, const Page& page, QObject* parent);

    // The current chapter, as "复制本章为发布格式" puts it on the clipboard.
    QString PublishedChapter() const;
    void CopyChapterForPublishing() const;
    void ShowExportDialog() const;
    void ShowTypesetDialog();
    // Adds the tools' entries to the chapter text's context menu.
    void AddActions(QMenu* menu);

    // ITypesetHost
    Snapshot TypesetSnapshot() const override;
    bool ReplaceChapterText(const QString& text) override;

private:
    QString m_programFolder;
    Page m_page;
};
