#include "novel/ChapterHeadings.h"

namespace
{

bool IsNumeral(QChar c)
{
    static const QString kChinese =
        QStringLiteral("零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟");
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'０' && u <= u'９') || kChinese.contains(c);
}

bool IsUnit(QChar c)
{
    static const QString kUnits = QStringLiteral("章回节卷集部篇");
    return kUnits.contains(c);
}

bool IsBlankChar(QChar c)
{
    return c.isSpace() || c == u'\u3000';
}

// What may stand between a heading word and its title.
bool IsSeparator(QChar c)
{
    static const QString kSeparators = QStringLiteral(":：、.．·-—_|（(【[「《");
    return IsBlankChar(c) || kSeparators.contains(c);
}

// Sentence punctuation marks a line as prose when a title follows a heading word directly.
bool HasSentencePunctuation(QStringView text)
{
    static const QString kMarks = QStringLiteral("，。！？；,;!?…");
    for (const QChar c : text) {
        if (kMarks.contains(c))
            return true;
    }
    return false;
}

// After a heading word: the end, a separator and a title, or (as in "第一章风起") a short title
// that is not a sentence.
bool TitleFollows(QStringView rest)
{
    if (rest.isEmpty() || IsSeparator(rest[0]))
        return true;
    return rest.size() <= 30 && !HasSentencePunctuation(rest);
}

bool IsNumberedHeading(QStringView line)
{
    if (!line.startsWith(u'第'))
        return false;
    qsizetype i = 1;
    while (i < line.size() && IsBlankChar(line[i]))
        ++i;
    const qsizetype digits = i;
    while (i < line.size() && IsNumeral(line[i]))
        ++i;
    if (i == digits || i - digits > 12)
        return false;
    while (i < line.size() && IsBlankChar(line[i]))
        ++i;
    if (i >= line.size() || !IsUnit(line[i]))
        return false;
    return TitleFollows(line.sliced(i + 1));
}

bool IsNamedHeading(QStringView line)
{
    static const char16_t* const kWords[] = {u"序章", u"序言",     u"序幕", u"楔子", u"引子",
                                             u"引言", u"前言",     u"番外", u"尾声", u"终章",
                                             u"后记", u"完本感言", u"尾记", u"序"};
    for (const char16_t* word : kWords) {
        const QStringView heading(word);
        if (!line.startsWith(heading))
            continue;
        const QStringView rest = line.sliced(heading.size());
        // "番外一", "番外篇": a numbered or named extra.
        if (!rest.isEmpty() && (IsNumeral(rest[0]) || rest[0] == u'篇'))
            return !HasSentencePunctuation(rest);
        // Headings are words that also begin prose ("尾声响起", "序列"): a title needs a separator.
        return rest.isEmpty() || IsSeparator(rest[0]);
    }
    return false;
}

} // namespace

namespace ChapterHeadings
{

QStringView TrimBlanks(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && IsBlankChar(line[begin]))
        ++begin;
    while (end > begin && IsBlankChar(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

bool IsHeading(QStringView line)
{
    const QStringView text = TrimBlanks(line);
    if (text.isEmpty() || text.size() > kMaxHeadingLength)
        return false;
    return IsNumberedHeading(text) || IsNamedHeading(text);
}

QString ChapterName(QStringView line)
{
    QString name = TrimBlanks(line).toString();
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return name;
}

QString ExportedName(const QString& name, int& numbered)
{
    if (IsHeading(name))
        return ChapterName(name);
    ++numbered;
    const QString title = ChapterName(name);
    return title.isEmpty() ? QStringLiteral("第%1章").arg(numbered)
                           : QStringLiteral("第%1章 %2").arg(numbered).arg(title);
}

} // namespace ChapterHeadings
