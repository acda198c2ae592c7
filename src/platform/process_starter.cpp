/*
 * Starts a program detached; on Windows the arguments form one raw string, so callers must supply
 * any quoting.
 */
#include "platform/process_starter.h"

#include <QProcess>

bool SystemProcessStarter::startDetached(const ProcessCommand &command) {
    QProcess process;
    process.setProgram(command.program);
#ifdef Q_OS_WIN
    process.setNativeArguments(command.arguments.join(QLatin1Char(' ')));
#else
    process.setArguments(command.arguments);
#endif
    return process.startDetached();
}
