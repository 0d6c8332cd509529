// Addresses that web pages navigate to: command links and navigation texts. Whatever a page
// sends, a link that starts a tool names it only by plain file names.

#include "FuzzSupport.h"
#include "browser/CommandLink.h"
#include "browser/CommandLinkAction.h"
#include "browser/NavigationText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    NavigationText(bytes);
    // The engine hands addresses over as text; both readings of the bytes are worth trying.
    for (const QString& url : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        if (!IsCommandLink(url))
            continue;
        const CommandLink link = ParseCommandLink(url);
        if (link.namesSafe && !(IsPlainFileName(link.toolId) && IsPlainFileName(link.programFile)))
            Fuzz::Fail("a link with unsafe names counted as safe", url);
        const CommandLinkAction action = RunCommandLink(url);
        if (action.kind == CommandLinkAction::Launch &&
            !(IsPlainFileName(action.toolId) && IsPlainFileName(action.programFile)))
            Fuzz::Fail("a launch with names that are not plain file names", url);
    }
    return 0;
}
