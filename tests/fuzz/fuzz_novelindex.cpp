// The library index, xsdata/xs.ini, as a user's editor or a damaged disk may leave it: it loads,
// an unedited index is written back byte for byte, and a rename or a delete changes only its own
// row.

#include "FuzzSupport.h"
#include "novel/NovelIndex.h"

namespace
{

QStringList Lines(const CNovelIndex& index)
{
    QStringList lines;
    for (int row = 0; row < index.Count(); ++row)
        lines << index.Record(row).IndexLine();
    return lines;
}

CNovelIndex& Reloaded(CNovelIndex& index)
{
    if (!index.LoadNovelIndex())
        Fuzz::Fail("a written index does not load");
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const QString path = Fuzz::Scratch() + QStringLiteral("xs.ini");
    Fuzz::WriteFile(path, bytes);

    CNovelIndex index(path);
    if (!index.LoadNovelIndex())
        Fuzz::Fail("an index that exists did not load");
    for (int row = 0; row < index.Count(); ++row) {
        for (int column = 0; column < CNovelIndex::kColumnCount; ++column)
            index.data(index.index(row, column));
    }
    if (!index.SaveNovelIndex() || Fuzz::ReadFile(path) != bytes)
        Fuzz::Fail("an unedited index was not written back as read");
    if (index.Count() == 0)
        return 0;

    const QStringList before = Lines(index);
    const QString newName = QStringLiteral("改过的名字");
    const CNovelIndex::UpdateResult update = index.UpdateNovelRow(index.Record(0).Id(), newName);
    if (!update.write)
        Fuzz::Fail("a rename was not saved", update.write.message);
    CNovelIndex again(path);
    QStringList after = Lines(Reloaded(again));
    if (after.size() != before.size())
        Fuzz::Fail("a rename lost or added rows");
    int changed = 0;
    for (int row = 0; row < before.size(); ++row) {
        if (after[row] == before[row])
            continue;
        ++changed;
        if (again.Record(row).Name() != newName)
            Fuzz::Fail("a rename mangled a row", before[row]);
    }
    if (changed != (update.changed ? 1 : 0))
        Fuzz::Fail("a rename changed the wrong number of rows");

    const int last = again.Count() - 1;
    const QString lastLine = after[last];
    if (!again.DeleteNovelRow(last))
        Fuzz::Fail("a delete was not saved");
    CNovelIndex third(path);
    after.removeLast();
    if (Lines(Reloaded(third)) != after)
        Fuzz::Fail("a delete changed other rows", lastLine);
    return 0;
}
