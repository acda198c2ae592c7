#pragma once

#include "models/channel_charge.h"
#include "models/restaurant_settings.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Rules read from the settings record's packed texts and related switches. They store
// nothing and never fail.

// The prefix, the series marker, then the number padded with zeros to at least four digits.
QString formatBillNumber(const RestaurantSettings &settings, int64_t number, const QString &seriesMarker);

// Loyalty: "points" (exactly) is the points scheme, anything else stamps.
bool isPointsScheme(const RestaurantSettings &settings);
int64_t loyaltyTarget(const RestaurantSettings &settings);
// The target plus the head start.
int64_t loyaltyCardSize(const RestaurantSettings &settings);
bool loyaltyEnabled(const RestaurantSettings &settings);

// The commission rate in percent of the first "<channel>:<rate>" entry whose key equals the
// channel exactly; 0 when there is none or its rate is not a number.
double commissionFor(const RestaurantSettings &settings, const QString &channel);
// Whether the channel's prices include the tax: its "<channel>:1" entry, else the record's
// `vatInclusive` (also for no channel or a blank one).
bool vatInclusiveFor(const RestaurantSettings &settings, const std::optional<QString> &channel);
// The channel's valid partner charges, in stored order.
std::vector<ChannelCharge> chargesFor(const RestaurantSettings &settings, const QString &channel);
