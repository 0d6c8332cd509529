// TXT novels given to the import: any bytes detect, decode and split, and a novel made from them
// holds every chapter's name and text as split, in the same files every other novel has.

#include "FuzzSupport.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIndex.h"
#include "novel/NovelNames.h"
#include "novel/NovelStore.h"
#include "novel/TxtImport.h"

namespace
{

// Writing a novel costs far more than splitting; larger inputs are only split.
constexpr size_t kMaxWrittenBytes = 16 * 1024;

void CheckWritten(const TxtImport::Result& result, const QList<TxtImport::Chapter>& chapters,
                  const CNovelStore& store)
{
    QStringList items;
    if (!store.ReadChapterList(result.id, items) || items.size() != chapters.size() ||
        result.chapters != chapters.size())
        Fuzz::Fail("an imported novel lost chapters");
    for (int i = 0; i < items.size(); ++i) {
        QString text;
        if (!store.ReadChapterText(result.id, ChapterItem::Id(items[i]), text))
            Fuzz::Fail("an imported chapter does not read");
        if (text != chapters[i].text)
            Fuzz::Fail("an imported chapter's text changed",
                       Fuzz::FirstDifference(chapters[i].text, text));
        // A name that cannot be stored gets the name a new chapter gets.
        const QString name = NovelNames::Normalized(chapters[i].name);
        const QString expected =
            NovelNames::IsStorable(name) ? name : NewNovelTexts::ChapterName(i + 1);
        if (ChapterItem::Name(items[i]) != expected)
            Fuzz::Fail("an imported chapter's name changed", chapters[i].name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const TxtImport::Encoding encoding = TxtImport::DetectEncoding(bytes);
    QString text;
    if (!TxtImport::Decode(bytes, encoding, text)) {
        // Only a byte-order mark or the look of UTF-16 may claim bytes that then do not decode
        // (the import says so); UTF-8 is detected by decoding, and GB18030 takes every byte.
        if (encoding == TxtImport::Encoding::Utf8 || encoding == TxtImport::Encoding::Gb18030)
            Fuzz::Fail("the detected encoding does not decode", TxtImport::EncodingName(encoding));
        return 0;
    }
    for (const char16_t* name : {u"utf-8", u"utf-16", u"utf-16be", u"gbk"}) {
        TxtImport::Encoding chosen;
        QString other;
        if (TxtImport::ParseEncoding(QStringView(name), bytes, chosen))
            TxtImport::Decode(bytes, chosen, other);
    }
    const QList<TxtImport::Chapter> chapters = TxtImport::SplitChapters(text);
    if (chapters.isEmpty())
        Fuzz::Fail("a text split into no chapter");
    for (const TxtImport::Chapter& chapter : chapters) {
        if (chapter.name.contains(u'\n') || chapter.name.contains(u'\r') ||
            chapter.text.contains(u'\r'))
            Fuzz::Fail("a line end survived the split", chapter.name);
    }
    if (size > kMaxWrittenBytes)
        return 0;

    const QString program = Fuzz::FreshFolder(QStringLiteral("program"));
    Fuzz::FreshFolder(QStringLiteral("program/xsdata"));
    CNovelStore store(program);
    CNovelIndex index(program + QStringLiteral("xsdata/xs.ini"));
    index.LoadNovelIndex();
    const TxtImport::Result result =
        TxtImport::AddNovel(store, index, QStringLiteral("导入"), chapters);
    if (!result.file)
        Fuzz::Fail("an import failed on a healthy disk", result.file.message);
    CheckWritten(result, chapters, store);
    return 0;
}
