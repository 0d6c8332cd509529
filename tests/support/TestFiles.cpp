#include "support/TestFiles.h"

#include <QStringEncoder>

QByteArray TestFiles::Gbk(const char* utf8)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(QString::fromUtf8(utf8));
}
