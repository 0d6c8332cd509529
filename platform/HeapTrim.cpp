#include "platform/HeapTrim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <malloc.h>

namespace HeapTrim
{

void Now()
{
    malloc_trim(0);
}

void Soon()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, [] { Now(); });
    }
    timer->start();
}

} // namespace HeapTrim
