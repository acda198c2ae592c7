/*
 * Wraps Qt's central event delivery in a catch-all, so that an exception from a handler becomes a
 * log entry naming the event and its receiver. notify() only supplies the real delivery as a
 * callable; deliverGuarded() does the guarding and can be run with any other callable.
 */
#include "app/zerbano_application.h"

#include "core/logfile/log_hooks.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

#include <QEvent>
#include <QMetaEnum>

namespace {

QString where(QObject *receiver, QEvent *event) {
    // valueToKey() gives null for a type without an enumerator, such as a custom event 1001, which
    // is then logged as the number "1001". A null event reads as type None.
    const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event ? event->type() : QEvent::None);
    QString target = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("nothing");
    if (receiver && !receiver->objectName().isEmpty()) target += QStringLiteral(" \"%1\"").arg(receiver->objectName());
    return QStringLiteral("  while delivering %1 to %2")
        .arg(type ? QString::fromLatin1(type) : QString::number(event ? int(event->type()) : 0), target);
}

}  // namespace

ZerbanoApplication::ZerbanoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ZerbanoApplication::notify(QObject *receiver, QEvent *event) {
    return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

bool ZerbanoApplication::deliverGuarded(QObject *receiver, QEvent *event, const std::function<bool()> &deliver) {
    try {
        return deliver();
    } catch (const std::exception &e) {
        logLine(LogHooks::uncaughtEntry(utils::errorText(e), where(receiver, event)));
    } catch (...) {
        logLine(LogHooks::uncaughtEntry(QStringLiteral("unknown exception"), where(receiver, event)));
    }
    // Reached only after a caught exception; a normal delivery has already returned its own
    // result.
    return false;
}
