#include "browser/CommandLinkAction.h"

#include "browser/CommandLink.h"

QString UnsupportedCommandMessage()
{
    return QStringLiteral("不能运行此功能,请下载最新版本");
}

CommandLinkAction RunCommandLink(QStringView url)
{
    const CommandLink link = ParseCommandLink(url);
    CommandLinkAction action;
    if (!IsExeKind(link.kind) || !link.namesSafe) {
        action.kind = CommandLinkAction::ShowMessage;
        action.message = UnsupportedCommandMessage();
        return action;
    }
    action.kind = CommandLinkAction::Launch;
    action.displayName = link.displayName;
    action.toolId = link.toolId;
    action.programFile = link.programFile;
    return action;
}
