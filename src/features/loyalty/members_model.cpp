/*
 * Joins loyalty cards with the details members have given and produces the list and the wording
 * shown for them. mergeMembers() builds one sorted list keyed by phone, and MemberMerge keeps the
 * last such list so that repeated calls with the same inputs do not merge again. visibleMembers()
 * then narrows that list by segment and search text without changing its order. The remaining
 * functions turn one member into row texts, a badge or a message, and work only from what they are
 * passed, so they hold no state.
 */
#include "features/loyalty/members_model.h"

#include "core/region/phone_number.h"
#include "features/loyalty/loyalty_key.h"
#include "models/settings_rules.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace features::loyalty {

QString Member::displayName() const {
    const QString n = name();
    return n.isEmpty() ? QStringLiteral("Not registered") : n;
}

// Works in three passes: collect the keys from details and then cards, build one Member per key,
// and sort. The hash holds pointers into `details`, which is enough because each one is copied
// into its Member before the function returns.
std::vector<Member> mergeMembers(const std::vector<LoyaltyCustomer> &details, const CardMap &cards, int64_t headStart,
                                 const RegionConfig &region) {
    QHash<QString, const LoyaltyCustomer *> byPhone;
    QStringList keys;
    for (const LoyaltyCustomer &d : details) {
        QString key = loyaltyKeyOf(d.phone, region);
        if (key.isEmpty()) key = phone::keyOf(d.phone, region);
        if (key.isEmpty()) continue;  // no digits at all: nobody to show
        // A repeated key keeps the position of its first entry but takes the data of its last.
        // With A, B and a second A, `keys` is A, B and A's details come from the third entry.
        if (!byPhone.contains(key)) keys.append(key);
        byPhone.insert(key, &d);
    }
    for (const auto &[key, card] : cards)
        if (!byPhone.contains(key)) keys.append(key);
    std::vector<Member> members;
    members.reserve(size_t(keys.size()));
    for (const QString &key : keys) {
        Member m;
        m.key = key;
        if (const LoyaltyCustomer *d = byPhone.value(key, nullptr)) m.details = *d;
        const auto card = cards.find(key);
        if (card != cards.end()) m.card = card->second;
        // Someone with details but no card yet is shown with the head start as their count, so a
        // head start of 2 lists them at 2. isReady() needs a card, so such a member cannot rank as
        // full whatever the head start is.
        m.count = m.card ? m.card->count : headStart;
        members.push_back(std::move(m));
    }
    // Each test decides only when the two members differ and otherwise falls through to the next.
    // Cards at 12 of 12, 6 of 12 and 11 of 12 come out as 12, 11, 6. The sort is stable, so
    // members equal in everything keep the order of `keys`.
    std::stable_sort(members.begin(), members.end(), [](const Member &a, const Member &b) {
        if (a.isReady() != b.isReady()) return a.isReady();
        if (a.count != b.count) return a.count > b.count;
        const std::optional<DateTime> va = a.card ? a.card->lastVisit : std::nullopt;
        const std::optional<DateTime> vb = b.card ? b.card->lastVisit : std::nullopt;
        // Two equal visit times fall through to the name, as do two members with no visit at all.
        // When just one has a visit, that one goes first.
        if (va && vb) {
            if (!(*va == *vb)) return vb->isBefore(*va);
        } else if (va || vb) {
            return bool(va);
        }
        return a.displayName() < b.displayName();
    });
    return members;
}

// The returned reference points at the held list, so it is good only until the next call that
// merges again.
const std::vector<Member> &MemberMerge::of(const std::shared_ptr<const std::vector<LoyaltyCustomer>> &details,
                                           const CardMap &cards, int64_t headStart, bool points, int64_t cardSize,
                                           const RegionConfig &region) {
    // Details, cards and region are compared by address and not by content, which keeps the check
    // cheap for long lists. `points` and `cardSize` do not feed mergeMembers(); a change in them
    // simply forces a fresh merge. `held_` makes the first call merge whatever its arguments are.
    if (held_ && details_ == details.get() && cards_ == &cards && headStart_ == headStart && points_ == points &&
        cardSize_ == cardSize && region_ == &region)
        return merged_;
    // Null details, as before the first load has finished, count as an empty list, so the result
    // then holds the card keys alone.
    merged_ = mergeMembers(details ? *details : std::vector<LoyaltyCustomer>{}, cards, headStart, region);
    region_ = &region;
    details_ = details.get();
    cards_ = &cards;
    headStart_ = headStart;
    points_ = points;
    cardSize_ = cardSize;
    held_ = true;
    ++merges_;
    return merged_;
}

std::vector<Member> visibleMembers(const std::vector<Member> &members, MemberSegment segment, const QString &query) {
    const QString q = query.trimmed().toLower();
    std::vector<Member> shown;
    for (const Member &m : members) {
        if (segment == MemberSegment::full && !m.isReady()) continue;
        if (segment == MemberSegment::noDetails && m.details) continue;
        // An empty query lets everybody through. Otherwise either the name, ignoring case, or the
        // key has to contain the text, so "priya" finds "Priya Shah" and "1234" finds a key ending
        // in 1234. The name tested is name(), so typing "not registered" does not find members
        // without one.
        if (!q.isEmpty() && !m.name().toLower().contains(q) && !m.key.contains(q)) continue;
        shown.push_back(m);
    }
    return shown;
}

int membersWithoutDetails(const std::vector<Member> &members) {
    return int(std::count_if(members.begin(), members.end(), [](const Member &m) { return !m.details; }));
}

namespace {

QString dayMonth(const QDate &date) {
    // The locale is fixed so that the month is in English like the text around it, whatever
    // language the device uses.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("d MMM"));
}

}  // namespace

QString memberPhoneLine(const Member &member, const RegionConfig &region) {
    return phone::shownKey(member.key, region);
}

QString memberInfoLine(const Member &member) {
    QStringList parts;
    if (member.card && member.card->lastVisit) {
        const DateTime &at = *member.card->lastVisit;
        parts.append(dayMonth(QDate(at.year(), at.month(), at.day())));
    }
    if (member.details) {
        if (const std::optional<Birthday> b = member.details->birthday()) {
            const QDate date(2024, b->month, b->day);  // a leap year, so 29 February shows
            if (date.isValid()) parts.append(QStringLiteral("Birthday ") + dayMonth(date));
        }
        if (!member.details->address.isEmpty()) parts.append(QStringLiteral("Address saved"));
    }
    return parts.join(QStringLiteral(" · "));
}

QString memberBadge(const Member &member) {
    const QString n = member.name();
    if (n.isEmpty()) return QStringLiteral("#");
    // Cutting at a grapheme boundary keeps an accented letter or an emoji made of several code
    // units whole, where taking one QChar could split it. "priya" gives "P".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, n);
    const qsizetype end = graphemes.toNextBoundary();
    return n.left(end > 0 ? end : 1).toUpper();
}

QString memberMessage(const Member &member, const RestaurantSettings &settings, const std::vector<MenuItem> &menu,
                      const QString &rewardMoney) {
    const QString place =
        settings.restaurantName.trimmed().isEmpty() ? QStringLiteral("us") : settings.restaurantName.trimmed();
    QString reward;
    // A reward value above zero wins over a reward item. If neither is set, or the item is not in
    // the menu, `reward` stays empty and the sentences below use a general word instead.
    if (settings.loyaltyRewardValue > 0) {
        reward = rewardMoney;
    } else if (settings.loyaltyRewardItemId) {
        const auto item = std::find_if(menu.begin(), menu.end(),
                                       [&](const MenuItem &i) { return i.id == *settings.loyaltyRewardItemId; });
        if (item != menu.end()) reward = item->name;
    }
    const QString greeting = member.name().isEmpty() ? QString() : member.name() + QStringLiteral(", ");
    const bool points = isPointsScheme(settings);
    const int64_t cardSize = loyaltyCardSize(settings);
    if (member.isReady()) {
        if (points)
            return greeting + QStringLiteral("you have enough points at ") + place +
                   QStringLiteral(" for your reward 🎉 Come in and claim ") +
                   (reward.isEmpty() ? QStringLiteral("it") : reward) +
                   QStringLiteral(" off your bill — just show this message.");
        return greeting + QStringLiteral("your stamp card at ") + place +
               QStringLiteral(" is FULL 🎉 Come in and claim your free ") +
               (reward.isEmpty() ? QStringLiteral("reward") : reward) + QStringLiteral(" — just show this message.");
    }
    // Without a card there is no remaining() to ask, so the scheme's target stands in for it.
    const int64_t remaining = member.card ? member.card->remaining() : loyaltyTarget(settings);
    if (points)
        return greeting + QStringLiteral("you have %1 of %2 points at ").arg(member.count).arg(cardSize) + place +
               QStringLiteral(". %1 more and your reward is on us 🎁").arg(remaining);
    // arg() is applied to the literals alone, and the names are joined on afterwards, so a "%1"
    // inside a member's or restaurant's name is not replaced by a number. A remainder of 1 reads
    // "1 more visit"; every other number takes "visits".
    return greeting + QStringLiteral("you have %1 of %2 stamps at ").arg(member.count).arg(cardSize) + place +
           QStringLiteral(". %1 more %2 and your reward is on us 🎁")
               .arg(remaining)
               .arg(remaining == 1 ? QStringLiteral("visit") : QStringLiteral("visits"));
}

OffNotice loyaltyOffNotice(bool points) {
    return {points ? QStringLiteral("Points is off") : QStringLiteral("Stamp card is off"),
            QStringLiteral("Turn it on in Settings → ") +
                (points ? QStringLiteral("Points") : QStringLiteral("Stamp Card")) +
                QStringLiteral(" and your customers will start appearing here.")};
}

}  // namespace features::loyalty
