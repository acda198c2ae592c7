/*
 * Reads and writes the saved settlements of the active restaurant. settlements() looks up the root
 * on every call, so stream() and save() use the one active at that moment. Failures of either end
 * up in the channels log.
 */
#include "features/channels/settlement_repository.h"

#include "core/firebase/firebase_service.h"
#include "core/firebase/live_query_list.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "features/channels/channels_log.h"
#include "features/channels/settlement_figures.h"

#include <optional>

namespace features::channels {

namespace {

// Catches the error inside the task, since nobody awaits the result of a save.
QCoro::Task<> logFailure(QCoro::Task<> write) {
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        channelsLog(QStringLiteral("settlement save failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace

std::optional<cloud::CollectionReference> SettlementRepository::settlements() const {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return db_.collection(*root + QStringLiteral("/settlements"));
}

state::Stream<std::vector<ChannelSettlement>> SettlementRepository::stream() const {
    using S = state::Stream<std::vector<ChannelSettlement>>;
    const auto c = settlements();
    if (!c) return S::value({});
    // The limit counts documents, not weeks: with five partners, 120 documents reach back 24
    // weeks.
    const S live = firebase::liveQueryList<ChannelSettlement>(
        c->orderBy(QStringLiteral("weekId"), cloud::Desc).limit(kListLimit), &ChannelSettlement::fromMap);
    return S([live](S::OnData onData, S::OnError) {
        return live.listen(std::move(onData), [](std::exception_ptr error) {
            channelsLog(QStringLiteral("settlements stream error: %1").arg(describeError(error)));
        });
    });
}

bool SettlementRepository::save(const ChannelSettlement &settlement) const {
    const auto c = settlements();
    if (!c) return false;
    // The key as document id makes a second save of the same week update the first. True therefore
    // means started, not stored.
    async::fireAndForget(logFailure(c->doc(settlementKey(settlement)).set(settlement.toMap(), cloud::SetOptions::merge())),
                         QStringLiteral("channels"));
    return true;
}

}  // namespace features::channels
