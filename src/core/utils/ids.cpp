/*
 * Makes ids from random UUIDs, or from a prefix and the clock's microseconds cut to whole
 * milliseconds.
 */
#include "core/utils/ids.h"

#include "core/utils/clock.h"

#include <QUuid>

namespace ids {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

QString prefixed(const QString &prefix) {
    return prefix + QLatin1Char('-') + QString::number(Clock::instance().nowMicros() / 1000);
}

}  // namespace ids
