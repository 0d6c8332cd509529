#pragma once

#include "EditPageControls.h"
#include "novel/ChapterItem.h"
#include "novelui/ChapterEditor.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelListPage.h"
#include "support/MessageBoxAnswerer.h"
#include "support/RecordingPageHost.h"

// The pages around an editor with a real novel list on the main page, so that the rows an
// editor adds and renames reach the library index on disk.
class ListedPageHost : public RecordingPageHost
{
public:
    explicit ListedPageHost(const QString& programFolder)
        : list(new CNovelListPage(programFolder, this, &window))
    {
        window.resize(800, 600);
        listPanel = list;
        list->InitNovelList();
    }

    CNovelListPage* list;
};

// The names of a chapter list's items, in reading order.
inline QStringList ChapterNames(const CChapterListBox* list)
{
    QStringList names;
    for (const QString& item : list->Items())
        names.append(ChapterItem::Name(item));
    return names;
}

// A shown page with a new novel whose chapters are named names (甲, 乙 ...) and hold their
// name followed by 文 (甲文, 乙文 ...), saved; null (the page deleted) when it could not be.
inline CNovelEditPage* NovelPageWith(const QString& home, IPageHost* host, const QStringList& names)
{
    auto* page = new CNovelEditPage(home, host, nullptr, nullptr);
    page->resize(900, 600);
    page->show();
    page->HandleCommand(QStringLiteral("new\t \t \t \t"));
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            page->Chapters()->AddChapter();
        EditPageControls::ChapterNameBox(page)->setText(names[i]);
        EditPageControls::ChapterText(page)->setPlainText(names[i] + QStringLiteral("文"));
    }
    if (!page->SaveNovel()) {
        delete page;
        return nullptr;
    }
    return page;
}
