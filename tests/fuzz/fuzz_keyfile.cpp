// Key files from the server and from data/ (main.htm, server.ini, tool answers): read from disk
// and from memory, every look-up checked against what a line can hold.

#include "FuzzSupport.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "online/KeyFile.h"

namespace
{

const QStringList kKeys = {
    QStringLiteral("[MAIN_URL]"),
    QStringLiteral("[UPDATE_SERVER]"),
    QStringLiteral("[WEB_SITE]"),
    QStringLiteral("[BD_URL]"),
    QStringLiteral("[FLAG]"),
    QStringLiteral("[REG_PATH]"),
    QStringLiteral("[FILE_LIST_BEGIN]"),
};

bool HoldsLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

void CheckLines(const QString& text)
{
    // The copying and the viewing reader must agree line for line.
    CTextLines copies;
    CTextLines views;
    copies.SetText(text);
    views.SetText(text);
    QString copy;
    QStringView view;
    for (;;) {
        const bool more = copies.NextLine(copy);
        if (more != views.NextLine(view))
            Fuzz::Fail("line readers disagree on the end");
        if (!more)
            break;
        if (copy != view || HoldsLineBreak(copy))
            Fuzz::Fail("line readers disagree", copy);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const QString path = Fuzz::Scratch() + QStringLiteral("main.htm");
    Fuzz::WriteFile(path, bytes);

    CKeyFile fromFile;
    if (!fromFile.Load(path))
        Fuzz::Fail("an existing file did not load");
    CKeyFile fromMemory;
    const QString text = TextCodec::Decode(bytes);
    fromMemory.SetText(text);
    CheckLines(text);

    for (const QString& key : kKeys) {
        const QString value = fromFile.GetValue(key);
        if (value != fromMemory.GetValue(key))
            Fuzz::Fail("file and memory disagree", key);
        if (HoldsLineBreak(value))
            Fuzz::Fail("a value holds a line break", value);
        if (!value.isEmpty() && !fromFile.HasKey(key))
            Fuzz::Fail("a value without its key", key);
    }
    constexpr int kMax = 50;
    const QStringList list = fromFile.GetList(QStringLiteral("[FILE_LIST_BEGIN]"),
                                              QStringLiteral("[FILE_LIST_END]"), kMax);
    if (list.size() > kMax)
        Fuzz::Fail("more entries than asked for");
    for (const QString& entry : list) {
        if (HoldsLineBreak(entry) || entry == QLatin1String("[FILE_LIST_END]"))
            Fuzz::Fail("a list entry holds a break or the end marker", entry);
    }
    return 0;
}
