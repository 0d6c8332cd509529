// The two file lists of the server configuration (data/main.htm), run for real against a
// loopback server that serves every address: whatever the lists say, nothing is written outside
// the program and programs folders, nothing placed there can run unsigned, and no download or
// unpack leaves its scratch files.

#include "FuzzSupport.h"
#include "ListPeer.h"
#include "online/InetTransfer.h"
#include "online/UpdateLists.h"

#include <QFileInfo>

namespace
{

void CheckPlaced(const QString& root)
{
    for (const QString& entry : Fuzz::Entries(root)) {
        if (!entry.startsWith(u"program/") && !entry.startsWith(u"programs/") &&
            entry != u"program" && entry != u"programs")
            Fuzz::Fail("a list wrote outside its folders", entry);
        const QFileInfo info(root + entry);
        if (info.isFile() && info.isExecutable())
            Fuzz::Fail("an unsigned file was made executable", entry);
        if (entry.startsWith(u"program/data/unpack-") || entry == u"program/data/data_tmp.dat")
            Fuzz::Fail("a scratch file was left", entry);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ListPeer::Start();
    const QString root = Fuzz::FreshFolder(QStringLiteral("root"));
    const QString program = Fuzz::FreshFolder(QStringLiteral("root/program"));
    Fuzz::FreshFolder(QStringLiteral("root/program/data"));
    const QString programs = Fuzz::FreshFolder(QStringLiteral("root/programs"));
    Fuzz::WriteFile(program + QStringLiteral("data/main.htm"), Fuzz::Bytes(data, size));

    CInetTransfer transfer;
    const UpdateLists::Context context{program, programs, QByteArray(), &transfer};
    QStringList log{UpdateLists::StartedText()};
    UpdateLists::ApplyFileList(context, log);
    UpdateLists::ApplyInstallList(context);
    if (!QFileInfo::exists(program + QStringLiteral("data/update.txt")))
        Fuzz::Fail("the first list wrote no log");
    CheckPlaced(root);
    return 0;
}
