/*
 * Reads and rewrites the staff box. The reader turns each stored map back into a member; the
 * writer clears the box, waits, and then stores the new roster as one batch. Errors end inside
 * both methods, so callers need no handler of their own.
 */
#include "features/auth/staff_cache_service.h"

#include "core/database/box/box_variant.h"
#include "core/utils/result.h"
#include "features/auth/auth_log.h"
#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"

std::vector<StaffMember> StaffCacheService::cachedRoster() {
    try {
        box::UntypedBox &cache = DatabaseService::staffCacheBox();
        std::vector<StaffMember> roster;
        for (const box::Key &key : cache.keys()) {
            // An entry that is not a map is skipped, while an exception from fromJson ends the
            // read with an empty roster.
            const QVariant entry = box::toVariant(cache.get(key));
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            roster.push_back(StaffMember::fromJson(entry.toMap()));
        }
        return roster;
    } catch (...) {
        return {};
    }
}

QCoro::Task<void> StaffCacheService::writeThrough(std::vector<StaffMember> staff, std::optional<QString> businessId) {
    if (staff.empty()) co_return;
    try {
        box::UntypedBox &cache = DatabaseService::staffCacheBox();
        auto clearing = cache.clear();
        co_await clearing;
        // The active business can change while the clear is awaited, so it is compared only
        // afterwards; otherwise the old business's roster would be stored under the new one.
        // Without a businessId there is no comparison.
        if (businessId && FirebaseService::activeBusinessId().value_or(QString()) != *businessId) co_return;
        std::vector<std::pair<box::Key, box::Value>> entries;
        entries.reserve(staff.size());
        for (const StaffMember &member : staff)
            entries.emplace_back(box::Key(member.id), box::fromVariant(member.toJson()));
        auto storing = DatabaseService::staffCacheBox().putAll(std::move(entries));
        co_await storing;
    } catch (...) {
        // The next live list writes the cache again.
        features::auth::staffServiceLog(QStringLiteral("staff cache not stored: %1").arg(utils::currentCause()));
    }
}
