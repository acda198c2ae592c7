#pragma once

// The members screen without widgets: cards and member details merged into one sorted list,
// its filters, the row texts and the WhatsApp text.

#include "core/region/region_config.h"
#include "features/loyalty/loyalty_cards.h"
#include "features/loyalty/loyalty_customer.h"
#include "models/menu.h"
#include "models/restaurant_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::loyalty {

struct Member {
    QString key;
    std::optional<LoyaltyCustomer> details;
    std::optional<LoyaltyCard> card;
    int64_t count = 0;

    QString name() const { return details ? details->name.trimmed() : QString(); }
    QString displayName() const;
    bool isReady() const { return card && card->count >= card->target; }
    bool operator==(const Member &) const = default;
};

// Details (by loyalty key, the later of one key winning) and cards joined: the details' keys in
// their order, then the card keys not yet present; full cards first, then by count (highest
// first), last visit (latest first, none last), display name. Details whose phone gives no key
// stay under their phone's digits.
std::vector<Member> mergeMembers(const std::vector<LoyaltyCustomer> &details, const CardMap &cards, int64_t headStart,
                                 const RegionConfig &region);

// Keeps the last merge while its inputs are the same objects and values.
class MemberMerge {
public:
    const std::vector<Member> &of(const std::shared_ptr<const std::vector<LoyaltyCustomer>> &details,
                                  const CardMap &cards, int64_t headStart, bool points, int64_t cardSize,
                                  const RegionConfig &region);
    int merges() const { return merges_; }

private:
    const void *details_ = nullptr;
    const void *cards_ = nullptr;
    int64_t headStart_ = -1;
    bool points_ = false;
    int64_t cardSize_ = -1;
    const RegionConfig *region_ = nullptr;
    bool held_ = false;
    int merges_ = 0;
    std::vector<Member> merged_;
};

enum class MemberSegment { all = 0, full = 1, noDetails = 2 };
std::vector<Member> visibleMembers(const std::vector<Member> &members, MemberSegment segment, const QString &query);
int membersWithoutDetails(const std::vector<Member> &members);

// The member's number as a person reads it: "+91 9845011111".
QString memberPhoneLine(const Member &member, const RegionConfig &region);
// "15 Jul" style parts joined by " · ": last visit, birthday, "Address saved".
QString memberInfoLine(const Member &member);
// The round badge's letter: the first character of the name in upper case, or "#".
QString memberBadge(const Member &member);

// The WhatsApp text for one member, from the current settings; `money` formats the reward value.
QString memberMessage(const Member &member, const RestaurantSettings &settings, const std::vector<MenuItem> &menu,
                      const QString &rewardMoney);

// The notice while loyalty is off.
struct OffNotice {
    QString title;
    QString text;
};
OffNotice loyaltyOffNotice(bool points);

}  // namespace features::loyalty
