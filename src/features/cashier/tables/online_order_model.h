#pragma once

// The online order dialog's rules: which partner channels it offers, what it starts with, and
// why a reference is refused.

#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace features::cashier {

struct CurrentOrder;
struct LocalBill;

// The settings' enabled channels that are partner ids, in the settings' order.
QStringList partnerChannels(const QStringList &enabledChannels);

struct OnlineOrderStart {
    std::optional<QString> channel;
    QString reference;
    bool wasPartnerOrder = false;  // offers "Remove"
    bool operator==(const OnlineOrderStart &) const = default;
};
// The cart's partner channel, else the only channel offered; its reference, trimmed.
OnlineOrderStart onlineOrderStart(const CurrentOrder &cart, const QStringList &channels);

// "e.g. 8842910" before a channel is chosen, else "number on the <label> tablet".
QString referenceHint(const std::optional<QString> &channel);

inline constexpr int kReferenceMaxLength = 24;

using BilledPartnerOrder = std::function<std::optional<LocalBill>(QString channel, QString reference, DateTime now)>;
// The first refusal, in order: no channel, no reference, billed today; none when it may be saved.
std::optional<QString> onlineOrderError(const std::optional<QString> &channel, const QString &reference,
                                        const BilledPartnerOrder &billedToday, const DateTime &now);

}  // namespace features::cashier
