#pragma once

#include <QString>

class RegionConfig;

// One customer's phone number, however it was typed ("+91 98450 11111", "09845011111",
// "9845011111"): every writer's number is read through here, so one person is one key on every
// card, member, customer and credit-book party.
namespace phone {

// The digits without leading zeros, with the region's dial code in front of a number of its
// national mobile length: "919845011111" in India, "971501234567" in the UAE.
QString keyOf(const QString &phone, const RegionConfig &region);
// A key as a person reads it: "+91 9845011111", "+971 501234567"; another country's number as
// "+<digits>"; a number too short to carry a dial code as it is.
QString shownKey(const QString &key, const RegionConfig &region);

}  // namespace phone
