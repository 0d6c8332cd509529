// The tool information answer of the update server, given to the tools launcher with a loopback
// server behind every address: whatever the answer lists, files land only in the program and
// programs folders, nothing unsigned is made executable or started, and the key store gets a
// record only for a tool that started.

#include "DirectToolUi.h"
#include "FuzzSupport.h"
#include "ListPeer.h"
#include "online/ToolLauncher.h"

#include <QFileInfo>

namespace
{

const QString kToolId = QStringLiteral("fuzztool");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ListPeer::Start();
    const QString root = Fuzz::FreshFolder(QStringLiteral("root"));
    const QString program = Fuzz::FreshFolder(QStringLiteral("root/program"));
    const QString programs = Fuzz::FreshFolder(QStringLiteral("root/programs"));
    const QString scratch = Fuzz::FreshFolder(QStringLiteral("root/scratch"));
    const QString config = Fuzz::FreshFolder(QStringLiteral("root/config"));
    // The key store lives under the configuration folder; this one is the run's own.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    ListPeer::SetAnswer(QByteArrayLiteral("/getinfo_"), Fuzz::Bytes(data, size));

    CDirectUi ui(scratch, QByteArray());
    CToolLauncher launcher({program, programs, QStringLiteral("http://update.fuzz.invalid"),
                            QStringLiteral("http://www.fuzz.invalid"), QByteArray()},
                           ui);
    launcher.InstallTool(QStringLiteral("测试工具"), kToolId, QStringLiteral("fuzztool.exe"));

    for (const QString& entry : Fuzz::Entries(root)) {
        if (!entry.startsWith(u"program") && !entry.startsWith(u"scratch") &&
            !entry.startsWith(u"config"))
            Fuzz::Fail("a tool list wrote outside its folders", entry);
        const QFileInfo info(root + entry);
        if (info.isFile() && info.isExecutable())
            Fuzz::Fail("an unsigned file was made executable", entry);
        if (entry.startsWith(u"config/"))
            Fuzz::Fail("a tool that did not start was recorded", entry);
    }
    return 0;
}
