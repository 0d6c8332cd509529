/*
 * Generates repeatable sample data for a library of novels and can write one novel to disk.
 * IndexLines, ChapterListLines and ChapterText each build their own generator from a fixed seed,
 * so they share no state and a call's result depends on its arguments, not on earlier calls. Text
 * is assembled by drawing from the constant pools. WriteNovel takes its chapter names and ids from
 * ChapterListLines, then sends the files through CNovelStore or writes them directly, while
 * FileBytes only encodes lines in memory.
 */
#include "support/LibraryInputs.h"

#include "base/TextCodec.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIds.h"
#include "novel/NovelStore.h"

#include <QDateTime>
#include <QFile>
#include <iterator>
#include <random>

namespace LibraryInputs
{

namespace
{

const char16_t* const kTitleHeads[] = {
    u"斗破", u"凡人", u"诛仙", u"星辰", u"龙王", u"天下", u"逆天",   u"重生之", u"都市",
    u"绝世", u"九州", u"仙逆", u"我的", u"大唐", u"明朝", u"三国之", u"修真",   u"校园",
    u"剑来", u"万古", u"神墓", u"雪中", u"庆余", u"盘龙", u"遮天",   u"武动",   u"全职",
};
const char16_t* const kTitleBodies[] = {
    u"苍穹", u"修仙传", u"剑神",   u"武帝", u"狂少", u"风云",   u"传说", u"笔记", u"丹尊",
    u"医仙", u"兵王",   u"霸主",   u"江湖", u"秘史", u"悍刀行", u"年年", u"乾坤", u"高手",
    u"变",   u"之王",   u"女总裁", u"神尊", u"归来", u"长生",   u"天骄",
};
// The repeated empty entries are weights: 4 of the 13 draws leave the name without a tail.
const char16_t* const kTitleTails[] = {
    u"",   u"",       u"",  u"",       u"之巅",    u"（全本）", u"外传",
    u"续", u"第二部", u"2", u"！！！", u"·重制版", u"：风起",
};
// Characters outside GBK (CJK extension A and B): a writer's name for a character can need
// them, and they take the four-byte path of the decoder.
const char16_t* const kRareNames[] = {u"刘䶮", u"𠀾龙", u"𪚥", u"㐂"};
const char16_t* const kChapterTitles[] = {
    u"初入江湖", u"风起云涌", u"少年出山", u"一剑惊鸿", u"生死之间", u"雨夜追杀",     u"重逢",
    u"真相大白", u"夜探王府", u"拜师学艺", u"突破",     u"大比开始", u"输入章节名称", u"血战到底",
    u"秘境",     u"离别",     u"故人来信", u"天劫降临", u"尘埃落定",
};

const char16_t* const kPhrases[] = {
    u"他抬头望向远处的群山",
    u"夜色渐深",
    u"风从山谷里吹来",
    u"少年握紧了手中的长剑",
    u"众人面面相觑",
    u"一道金光从天而降",
    u"她轻声说道",
    u"城门外早已围满了人",
    u"这一战关系到整个宗门的存亡",
    u"老者捋了捋胡须",
    u"灵气在经脉中缓缓流转",
    u"雨水打在青石板上",
    u"谁也没有想到",
    u"客栈里的灯火还亮着",
    u"他心中暗暗发誓",
    u"那柄古剑忽然发出一声清鸣",
    u"远处传来阵阵钟声",
    u"掌柜的笑着迎了上来",
};
// Repeats weight the draw here too: a comma comes up 3 times in 8, a full stop twice.
const char16_t* const kStops[] = {u"，", u"，", u"，", u"。", u"。", u"！", u"？", u"……"};

// N is deduced from the array, so a pool can grow without other edits, but doing so changes which
// entry each draw selects and thus the generated data.
template <std::size_t N> QString Pick(std::mt19937& random, const char16_t* const (&pool)[N])
{
    return QString::fromUtf16(pool[random() % N]);
}

QDateTime RandomTime(std::mt19937& random)
{
    const QDateTime start(QDate(2012, 1, 1), QTime(0, 0));
    // The offset stays below 4380 days, so times run from the start of 2012 to late December 2023.
    return start.addSecs(qint64(random() % (12u * 365 * 24 * 3600)));
}

QString Stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Names are not checked for duplicates: 27 heads and 25 bodies give just 675 pairs, so a long
// index repeats names.
QString NovelName(std::mt19937& random)
{
    QString name = Pick(random, kTitleHeads) + Pick(random, kTitleBodies);
    if (random() % 20 == 0)
        name += Pick(random, kRareNames);
    return name + Pick(random, kTitleTails);
}

} // namespace

QStringList IndexLines(int novels)
{
    std::mt19937 random(18467);
    QStringList lines;
    lines.reserve(novels);
    for (int i = 0; i < novels; ++i) {
        const QDateTime created = RandomTime(random);
        // About two novels in three keep their creation time; the others get a time less than 400
        // days later, so modified never precedes created.
        const QDateTime modified =
            random() % 3 ? created : created.addSecs(qint64(random() % (400u * 24 * 3600)));
        const QString id = NovelIds::TimeFields(created) + u'-' + QString::number(random() % 32768);
        lines.append(NovelName(random) + u'\t' + id + u'\t' + Stamp(created) + u'\t' +
                     Stamp(modified) + u'\t');
    }
    return lines;
}

QStringList ChapterListLines(int chapters)
{
    std::mt19937 random(9721);
    QDateTime time = RandomTime(random);
    QStringList lines;
    lines.reserve(chapters);
    // This line is added unconditionally, so even a count of 0 yields one chapter.
    lines.append(QStringLiteral("第1章 输入章节名称\t") + NovelIds::TimeFields(time) +
                 QStringLiteral("-0"));
    for (int count = 1; count < chapters; ++count) {
        // A writer adds a chapter every few hours to few days.
        time = time.addSecs(qint64(3600 + random() % (72u * 3600)));
        // The running count ends the id and keeps ids distinct whatever the random part is. With
        // count 1 the id ends in "-1" and the title starts with 第2章.
        const QString id = NovelIds::TimeFields(time) + u'-' + QString::number(random() % 32768) +
                           u'-' + QString::number(count);
        lines.append(QStringLiteral("第%1章 ").arg(count + 1) + Pick(random, kChapterTitles) +
                     u'\t' + id);
    }
    return lines;
}

QString ChapterText(qsizetype fileBytes)
{
    std::mt19937 random(5113);
    QString text;
    text.reserve(fileBytes / 2 + 64);
    // Every character here takes two bytes in the file, a line end two more.
    qsizetype bytes = 0;
    // Size is tested only between paragraphs, so the text reaches fileBytes and may pass it by
    // part of a paragraph; 0 gives an empty text.
    while (bytes < fileBytes) {
        if (!text.isEmpty()) {
            text += u'\n';
            bytes += 2;
        }
        QString paragraph = QStringLiteral("\u3000\u3000");
        const int sentences = 2 + int(random() % 8);
        for (int i = 0; i < sentences; ++i)
            paragraph += Pick(random, kPhrases) + Pick(random, kStops);
        text += paragraph;
        bytes += paragraph.size() * 2;
    }
    return text;
}

FileResult WriteNovel(const QString& programFolder, const QString& id, const QString& name,
                      int chapters, const QString& firstText, const QString& otherText)
{
    CNovelStore store(programFolder);
    std::array<QString, kNotebookCount> notebooks;
    for (int i = 0; i < kNotebookCount; ++i)
        notebooks[std::size_t(i)] = NewNovelTexts::Notebook(static_cast<Notebook>(i));
    FileResult result =
        store.CreateNovelFiles(id, NovelInfo{NewNovelTexts::Type(), name}, notebooks);
    const QStringList items = ChapterListLines(chapters);
    if (result)
        result = store.WriteChapterList(id, items);
    // The first failure ends the loop and is returned; files written before it stay on disk.
    for (int i = 0; i < items.size() && result; ++i) {
        const QString chapterId = ChapterItem::Id(items[i]);
        const QString chapterName = ChapterItem::Name(items[i]);
        if (i == 0) {
            result = store.WriteChapterFile(id, chapterId, chapterName, firstText);
            continue;
        }
        // No separator is inserted, so this relies on NovelFolder ending with one.
        const QString path =
            store.NovelFolder(id) + QStringLiteral("sec_") + chapterId + QStringLiteral(".ini");
        QFile file(path);
        // The fallback cycles through the 18 phrases by index: chapter 1 takes the second, chapter
        // 18 the first again. It has no line break, so it skips ToCrLf.
        const QString text =
            !otherText.isEmpty()
                ? TextCodec::ToCrLf(otherText)
                : QStringLiteral("\u3000\u3000") +
                      QString::fromUtf16(kPhrases[std::size_t(i) % std::size(kPhrases)]) +
                      QStringLiteral("。");
        const QByteArray bytes = TextCodec::Encode(chapterName + QStringLiteral("\r\n") + text);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            result = FileResult::Failure(path, file.errorString());
    }
    return result;
}

QString NovelId()
{
    return QStringLiteral("2014-5-3-9-7-21-18467");
}

QByteArray FileBytes(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return TextCodec::Encode(text);
}

} // namespace LibraryInputs
