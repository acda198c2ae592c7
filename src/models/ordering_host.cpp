/*
 * Keeps one process-wide host name behind a mutex and builds customer links from it. Readers and
 * the setter take the lock for each access, and link building goes through the locked getter, so a
 * changed host applies to links built afterwards but not to those already handed out.
 */
#include "models/ordering_host.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

QMutex &hostMutex() {
    static QMutex mutex;
    return mutex;
}

// Call only with hostMutex() held, as the reference gives direct access to the shared text.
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
    // The returned copy is made before the lock is released, so callers never hold a reference to
    // the shared value.
    return currentHost();
}

void setHost(const QString &value) {
    QMutexLocker lock(&hostMutex());
    const QString trimmed = value.trimmed();
    currentHost() = trimmed.isEmpty() ? defaultHost() : trimmed;
}

QString customerLink(const QString &restaurantKey, const QString &path, const std::optional<QString> &businessId) {
    QString url = QStringLiteral("https://") + host() + QStringLiteral("/o/") + restaurantKey + QLatin1Char('/') + path;
    const QString business = businessId.value_or(QString()).trimmed();
    if (!business.isEmpty())
        url += QStringLiteral("?b=") + QString::fromLatin1(QUrl::toPercentEncoding(business, "!*'()"));
    return url;
}

}  // namespace ordering_host
