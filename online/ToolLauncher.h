#pragma once

#include <QString>

// Starts a companion tool of the maker, downloading it on first use. Command links in web pages
// and the game-box command go through it.
class IToolLauncher
{
public:
    virtual ~IToolLauncher() = default;

    virtual void Launch(const QString& displayName, const QString& toolId,
                        const QString& programFile) = 0;
};
