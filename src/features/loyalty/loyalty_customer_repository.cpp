/*
 * Reads the whole members collection once and turns its documents into customers. Failures are
 * caught at two levels: a bad document costs only itself, while a failed read gives an empty list,
 * which a caller cannot tell from a restaurant without members.
 */
#include "features/loyalty/loyalty_customer_repository.h"

#include "core/firebase/firebase_service.h"
#include "features/loyalty/loyalty_log.h"

#include <optional>

namespace features::loyalty {

QCoro::Task<std::vector<LoyaltyCustomer>> LoyaltyCustomerRepository::getAll() const {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) co_return {};
    std::vector<LoyaltyCustomer> members;
    try {
        auto reading = db_.collection(*root + QStringLiteral("/loyalty_customers")).get();
        const cloud::QuerySnapshot snapshot = co_await reading;
        members.reserve(snapshot.docs().size());
        for (const auto &doc : snapshot.docs()) {
            // Without this inner catch, one field of the wrong kind would reach the outer one and
            // empty the whole list. A document without a phone is left out with no log line.
            try {
                if (std::optional<LoyaltyCustomer> member = LoyaltyCustomer::fromMap(doc.data()))
                    members.push_back(std::move(*member));
            } catch (const std::exception &e) {
                loyaltyLog(QStringLiteral("member %1 skipped: %2").arg(doc.id(), QString::fromUtf8(e.what())));
            }
        }
    } catch (const std::exception &e) {
        loyaltyLog(QStringLiteral("members read failed: %1").arg(QString::fromUtf8(e.what())));
        co_return {};
    }
    co_return members;
}

}  // namespace features::loyalty
