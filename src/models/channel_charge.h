#pragma once

#include "core/utils/date_time.h"
#include "models/clearable.h"
#include "models/keyed_amounts.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// How a partner's further charge is reckoned.
enum class ChargeBasis { percentOfGross, percentOfCommission, perOrder, flatPerWeek };

namespace ChargeBasisX {
// The stored name, e.g. "perOrder".
QString id(ChargeBasis basis);
// "ChargeBasis.<name>".
QString toString(ChargeBasis basis);
// The basis whose name equals `id` exactly, else none.
std::optional<ChargeBasis> fromId(const std::optional<QString> &id);
}  // namespace ChargeBasisX

// One further charge an online partner deducts, as the restaurant configures it. Stored as
// JSON texts in the settings' `channelCharges`.
struct ChannelCharge {
    QString channel;  // trimmed, never empty
    QString name;     // trimmed, never empty
    ChargeBasis basis = ChargeBasis::percentOfGross;
    double value = 0;  // percent for the percentage bases, currency units otherwise; above 0

    // None unless the basis is known, channel and name are not blank and the value is a
    // number above 0. Throws MapReadError when "value" is present but not a number.
    static std::optional<ChannelCharge> fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    // The JSON text of toMap, keys in the order channel, name, basis, value.
    QString encode() const;
    // None for text that is no JSON object or no valid charge.
    static std::optional<ChannelCharge> decode(const QString &text);
    // The texts that decode, in order; the others are dropped silently.
    static std::vector<ChannelCharge> decodeAll(const QStringList &texts);

    // The charge for one week, in fils.
    int64_t filsFor(int64_t commissionFils, int64_t grossFils, int64_t orders) const;
    // "2.5% of sales", "3% of commission", "AED 1.50 per order", "AED 150.00 per week".
    QString describe(const QString &currencyCode) const;

    bool operator==(const ChannelCharge &) const = default;
};

// One partner's week: computed sales, commission and charges, the expected payout and what
// was received once reconciled. All money in fils.
struct ChannelSettlement {
    QString channel;
    QString weekId;      // "2025-W01"
    DateTime weekStart;  // Monday 00:00 local
    DateTime weekEnd;    // Sunday 23:59:59 local
    int64_t ordersCount = 0;
    int64_t grossFils = 0;
    int64_t commissionFils = 0;
    KeyedAmounts<int64_t> chargeBreakdown;  // by charge name
    int64_t expectedPayoutFils = 0;         // negative when the restaurant owes the partner
    std::optional<int64_t> actualReceivedFils;
    std::optional<QString> note;
    std::optional<QString> reconciledBy;
    std::optional<DateTime> reconciledAt;

    // Throws MapReadError for text fields of another kind or counts that are not numbers.
    static ChannelSettlement fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    // Key order of toMap.
    static const QStringList &mapKeys();

    struct Changes {
        std::optional<int64_t> ordersCount{};
        std::optional<int64_t> grossFils{};
        Clearable<int64_t> actualReceivedFils{};
        Clearable<QString> note{};
        std::optional<QString> reconciledBy{};
        std::optional<DateTime> reconciledAt{};
    };
    ChannelSettlement copyWith(const Changes &changes) const;

    int64_t otherChargesFils() const { return chargeBreakdown.sum(); }
    int64_t totalDeductedFils() const { return commissionFils + otherChargesFils(); }
    int64_t grossAtReconcileFils() const { return expectedPayoutFils + totalDeductedFils(); }
    int64_t grossDriftFils() const { return actualReceivedFils ? grossFils - grossAtReconcileFils() : 0; }
    bool isShort() const {
        return actualReceivedFils && expectedPayoutFils >= 0 && *actualReceivedFils - expectedPayoutFils < 0;
    }
    int64_t owedToPartnerFils() const { return expectedPayoutFils < 0 ? -expectedPayoutFils : 0; }
    QString channelLabel() const;

    // ISO-8601 week id of the date's calendar day: "<week-year>-W<two-digit week>".
    static QString weekIdOf(const DateTime &date);
    // Monday 00:00 of the date's week, local time.
    static DateTime weekStartOf(const DateTime &date);
    // Sunday 23:59:59 of the date's week, local time.
    static DateTime weekEndOf(const DateTime &date);
    // Whole fils of an amount in currency units.
    static int64_t filsOf(double amount);

    bool operator==(const ChannelSettlement &) const = default;
};
