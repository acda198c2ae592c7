#include "models/ordering_host.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &hostMutex() {
    static QMutex mutex;
    return mutex;
}

QString &currentHost() {
    static QString value = ordering_host::defaultHost();
    return value;
}

}  // namespace

namespace ordering_host {

QString defaultHost() {
    return QStringLiteral("order.zerbano.app");
}

QString host() {
    QMutexLocker lock(&hostMutex());
    return currentHost();
}

void setHost(const QString &value) {
    QMutexLocker lock(&hostMutex());
    const QString trimmed = value.trimmed();
    currentHost() = trimmed.isEmpty() ? defaultHost() : trimmed;
}

}  // namespace ordering_host
