#include "support/ScriptMessages.h"

#include <QtGlobal>

namespace
{

QStringList g_recorded;
QtMessageHandler g_previous = nullptr;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (category == QStringLiteral("js") || text.contains(QStringLiteral("Uncaught")))
        g_recorded << text;
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

namespace ScriptMessages
{

void StartRecording()
{
    g_previous = qInstallMessageHandler(Record);
}

void StopRecording()
{
    qInstallMessageHandler(g_previous);
}

QStringList& Recorded()
{
    return g_recorded;
}

} // namespace ScriptMessages
