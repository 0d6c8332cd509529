#pragma once

#include <QString>
#include <QStringView>

// What a page does with a command link: start the tool through the launcher, or tell the user
// that this program cannot run the function.
struct CommandLinkAction {
    enum Kind { Launch, ShowMessage };

    Kind kind = ShowMessage;
    // For Launch: the three values handed to the launcher.
    QString displayName;
    QString toolId;
    QString programFile;
    // For ShowMessage: the text of the message box.
    QString message;
};

// The message for a command link this program cannot run.
QString UnsupportedCommandMessage();

// Decides what a command link asks for. Links of another kind than exe, and links whose tool id
// or program file is not a plain file name, give the message.
CommandLinkAction RunCommandLink(QStringView url);
