/*
 * Copies logLine text, Qt messages and the final error of a dying process into a WindowsLog, and
 * passes them on to the handlers that were there before. The constructor installs three hooks and
 * remembers the previous Qt and terminate handlers; the destructor puts those back. The hooks
 * share the globals below, which is why only one LogHooks may live at a time.
 */
#include "core/logfile/log_hooks.h"

#include "core/logfile/windows_log.h"
#include "core/utils/log.h"

#include <cstdlib>
#include <typeinfo>

namespace {

// Qt and the C++ runtime accept plain functions without a context argument, so the hooks find
// their log and predecessors through globals.
WindowsLog *g_target = nullptr;
QtMessageHandler g_previous = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

void toConsole(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (g_previous) g_previous(type, context, message);
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // The log comes first, so the entry is written even if the previous handler does not return.
    if (g_target) g_target->writeLine(LogHooks::qtEntry(type, context, message));
    toConsole(type, context, message);
}

void onTerminate() {
    QString error = QStringLiteral("terminate called without an active exception");
    // Null when terminate was called with no exception in flight, for example by destroying a
    // joinable std::thread; the text set above then stands.
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown exception");
        }
    }
    if (g_target) g_target->writeLine(LogHooks::uncaughtEntry(error, QStringLiteral("at the process edge")));
    if (g_previousTerminate) g_previousTerminate();
    // A terminate handler must not return, so this ends the process if the previous one did.
    std::abort();
}

}  // namespace

LogHooks::LogHooks(WindowsLog &log) {
    // Set before the hooks go in, so the first message they receive already has a log.
    g_target = &log;
    previousHandler_ = qInstallMessageHandler(onQtMessage);
    g_previous = previousHandler_;
    // Goes straight to the previous handler instead of through qDebug, which would come back to
    // onQtMessage and log the line twice.
    setLogSink([](const QString &text) {
        if (g_target) g_target->writeLine(text);
        toConsole(QtDebugMsg, QMessageLogContext(), text);
    });
    previousTerminate_ = std::set_terminate(onTerminate);
    g_previousTerminate = previousTerminate_;
}

LogHooks::~LogHooks() {
    // The hooks are taken out before the globals are cleared.
    std::set_terminate(previousTerminate_);
    setLogSink({});
    qInstallMessageHandler(previousHandler_);
    g_target = nullptr;
    g_previous = nullptr;
    g_previousTerminate = nullptr;
}

QString LogHooks::uncaughtEntry(const QString &error, const QString &where) {
    return QStringLiteral("UNCAUGHT: ") + error + QLatin1Char('\n') + where;
}

QString LogHooks::qtEntry(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return message;
    const char *kind = type == QtWarningMsg ? "warning" : type == QtCriticalMsg ? "critical" : "fatal";
    // Both values go into one arg call, so a "%1" inside the message is not taken for a
    // placeholder.
    QString entry = QStringLiteral("QT ERROR (%1): %2").arg(QLatin1String(kind), message);
    // Qt leaves the file null when message context is not compiled in, as is usual in release
    // builds; the location is then left out.
    if (context.file)
        entry += QStringLiteral("\n  at %1 (%2:%3)")
                     .arg(QString::fromUtf8(context.function ? context.function : "?"), QString::fromUtf8(context.file),
                          QString::number(context.line));
    if (context.category && qstrcmp(context.category, "default") != 0)
        entry += QStringLiteral("\n  category %1").arg(QString::fromUtf8(context.category));
    return entry;
}
