#pragma once

#include <QString>
#include <QStringView>

// A link that asks the program to start a companion tool instead of loading a page. Its form is
// "address|kind|arguments", where the address holds the marker and the arguments are
// "display name**TAB**tool id**TAB**program file".
struct CommandLink {
    QString kind;
    QString displayName;
    QString toolId;
    QString programFile;
    // The tool id and the program file are plain file names; anything else could steer the
    // launcher to another folder or make the name read as an option, so such a link is refused.
    bool namesSafe = false;
};

// Whether the address, as the engine delivers it (percent-encoded), contains the command marker
// (letter case significant). A marker that appears only escaped, for example inside a redirect
// address in a query, does not count.
bool IsCommandLink(QStringView url);

// Whether a command link's kind asks to start a program: "exe" in any ASCII letter case.
bool IsExeKind(QStringView kind);

// A name the launcher may use as one entry of a folder: not empty, no "/", "\" or "..", and not
// starting with "-".
bool IsPlainFileName(QStringView name);

// Splits a command link into its fields at "|" or its escaped form "%7C", then decodes each
// field (NavigationText); missing fields are empty.
CommandLink ParseCommandLink(QStringView url);
