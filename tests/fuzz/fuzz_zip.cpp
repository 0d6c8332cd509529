// Downloaded ZIP packages: whatever the archive holds, at most one plain file appears, inside
// the folder it was unpacked into, and a failure leaves nothing behind.

#include "FuzzSupport.h"
#include "online/ZipUnpack.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString archive = Fuzz::Scratch() + QStringLiteral("package.zip");
    Fuzz::WriteFile(archive, Fuzz::Bytes(data, size));
    const QString into = Fuzz::FreshFolder(QStringLiteral("unpacked"));

    QString extracted;
    const int result = UnpackFirstEntry(archive, extracted, into);
    const QStringList entries = Fuzz::Entries(into);
    QStringList beside = Fuzz::Entries(Fuzz::Scratch());
    beside.removeIf([](const QString& entry) { return entry.startsWith(u"unpacked/"); });
    if (beside != QStringList{QStringLiteral("package.zip"), QStringLiteral("unpacked")})
        Fuzz::Fail("an unpack wrote beside its folder", beside.join(u' '));
    if (result != 0) {
        if (!entries.isEmpty())
            Fuzz::Fail("a failed unpack left files", entries.join(u' '));
        return 0;
    }
    const QFileInfo file(extracted);
    if (entries.size() != 1 || file.absolutePath() + u'/' != into || !file.isFile() ||
        file.isSymLink() || file.isExecutable())
        Fuzz::Fail("an unpack placed something other than one plain file", extracted);
    return 0;
}
