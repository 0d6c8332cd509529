#pragma once

#include <QString>

// Outcome of a file operation: storage code hands this back and the page decides what to tell
// the user, so that a failed write is never silent.
struct FileResult {
    bool ok = true;
    QString path;
    QString message;

    static FileResult Success() { return {}; }
    static FileResult Failure(const QString& path, const QString& message)
    {
        return FileResult{false, path, message};
    }

    explicit operator bool() const { return ok; }
};
