#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QString>

// The one object of type T for a program folder, made on first use and owned by the
// application object, so that every page and window of that folder follows the same settings.
// T is made as T(programFolder, parent).
template <class T> T* SharedForFolder(const QString& programFolder)
{
    static QHash<QString, QPointer<T>> shared;
    QPointer<T>& one = shared[programFolder];
    if (!one)
        one = new T(programFolder, QCoreApplication::instance());
    return one;
}
