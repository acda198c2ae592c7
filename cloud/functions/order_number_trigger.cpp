/*
 * Gives newly created orders a running number per root. A commit observer picks out fresh order
 * documents without a number and queues each in its restaurant's turn; number then reads the order
 * and the counter and writes both in one commit, starting over when either has changed. Queued
 * work may run after this object is gone, so the callbacks check a weak pointer before they touch
 * it.
 */
#include "cloud/functions/order_number_trigger.h"

#include "cloud/auth/server_docs.h"
#include "core/utils/log.h"

#include <QUrl>

namespace cloud::functions {

namespace {

constexpr int kAttempts = 8;

bool hasNumber(const QVariantMap &data) {
    // A value that isn't text counts as a number, even 0; a blank text counts as none.
    const QVariant v = data.value(QStringLiteral("orderNumber"));
    if (!v.isValid() || v.isNull()) return false;
    return v.typeId() != QMetaType::QString || !v.toString().trimmed().isEmpty();
}

QString counterPath(const QString &root) {
    // The root contains slashes, so it is encoded into one segment: "restaurants/u1" becomes
    // "restaurants%2Fu1".
    return server_docs::systemPath(QStringLiteral("orders"), QStringLiteral("numberCounters"),
                                   QString::fromLatin1(QUrl::toPercentEncoding(root)));
}

}  // namespace

OrderNumberTrigger::OrderNumberTrigger(engine::Engine &engine) : engine_(engine) {
    // The engine keeps the observer; it reaches this object only while it lives.
    std::weak_ptr<int> alive = alive_;
    // Told on the thread that commits, inside the commit: each new order is numbered after it.
    engine_.addCommitObserver([this, alive, &engine](const std::vector<RemoteDocument> &documents) {
        if (alive.expired()) return;
        for (const auto &doc : documents) {
            // Equal create and update times mark a document's first write, so later edits of an
            // old order are passed over.
            if (!doc.exists || doc.createTime != doc.updateTime || hasNumber(doc.data)) continue;
            const auto root = rootOfOrder(doc.path);
            if (!root) continue;
            // Section 1 of the root is the uid, so the orders of all businesses of one owner share
            // a turn.
            engine.runInTurn(root->section(QLatin1Char('/'), 1, 1), [this, alive, path = doc.path] {
                if (!alive.expired()) numberLogged(path);
            });
        }
    });
}

std::optional<QString> OrderNumberTrigger::rootOfOrder(const QString &path) {
    const QStringList s = path.split(QLatin1Char('/'));
    if (s.size() == 4 && s[0] == QLatin1String("restaurants") && s[2] == QLatin1String("waiter_orders"))
        return s.mid(0, 2).join(QLatin1Char('/'));
    // For example "restaurants/u1/businesses/b2/waiter_orders/o9" gives
    // "restaurants/u1/businesses/b2", so a business counts apart from its owner's root.
    if (s.size() == 6 && s[0] == QLatin1String("restaurants") && s[2] == QLatin1String("businesses") &&
        s[4] == QLatin1String("waiter_orders"))
        return s.mid(0, 4).join(QLatin1Char('/'));
    return std::nullopt;
}

void OrderNumberTrigger::numberLogged(const QString &orderPath) {
    // A failure is logged and ends here, so it doesn't reach whatever runs the turn.
    try {
        number(orderPath);
    } catch (const std::exception &e) {
        logLine(
            QStringLiteral("[Functions] orderNumber failed for %1: %2").arg(orderPath, QString::fromUtf8(e.what())));
    }
}

std::optional<QString> OrderNumberTrigger::number(const QString &orderPath) {
    const auto root = rootOfOrder(orderPath);
    if (!root) return std::nullopt;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto order = server_docs::get(engine_, orderPath);
        // Looked at afresh on every attempt: an order deleted or numbered in the meantime ends the
        // work without using up a number.
        if (!order || hasNumber(order->data)) return std::nullopt;
        const auto counter = server_docs::get(engine_, counterPath(*root));
        // Without a counter the first number is 1. A last value of 41 gives 42, written "0042";
        // four digits are a minimum, so 9999 is followed by "10000".
        const qint64 next = (counter ? counter->data.value(QStringLiteral("last")).toLongLong() : 0) + 1;
        const QString text = QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
        try {
            // Each write holds only if its document is still as read above. Were the two committed
            // apart, a lost race on the order would leave a gap, and one on the counter could give
            // two orders the same number.
            server_docs::commit(
                engine_, {server_docs::setWrite(
                              counterPath(*root), {{QStringLiteral("root"), *root}, {QStringLiteral("last"), next}},
                              counter ? Precondition::atVersion(counter->version) : Precondition::missing()),
                          server_docs::updateWrite(orderPath, {{QStringLiteral("orderNumber"), text}},
                                                   Precondition::atVersion(order->version))});
            return text;
        } catch (const Error &e) {
            // Another writer got in between (a second server, the device): read again.
            if (e.code() != ErrorCode::FailedPrecondition && e.code() != ErrorCode::AlreadyExists &&
                e.code() != ErrorCode::NotFound)
                throw;
        }
    }
    logLine(QStringLiteral("[Functions] orderNumber gave up on %1 after %2 attempts").arg(orderPath).arg(kAttempts));
    return std::nullopt;
}

}  // namespace cloud::functions
