/*
 * Maps order statuses to stored names and screen labels, and channel ids to labels and settlement
 * payment methods. The status functions all scan one table, so a name written by one is recognised
 * by another. On the channel side, a settlement method is built by capitalising the id and adding
 * a fixed suffix; the way back checks the suffix, cuts it off, lower-cases the rest and accepts it
 * only if it is a partner id.
 */
#include "models/order_status.h"

#include <array>
#include <utility>

namespace {

struct StatusText {
    OrderStatus status;
    const char *name;   // stored
    const char *label;  // shown
};

// Needs one row per OrderStatus value. A status without a row would be stored as "pending" and
// shown with an empty label, and its name would read back as pending.
constexpr std::array<StatusText, 12> kStatusNames{{
    {OrderStatus::pending, "pending", "Pending"},
    {OrderStatus::awaitingPayment, "awaitingPayment", "Awaiting Payment"},
    {OrderStatus::awaitingAcceptance, "awaitingAcceptance", "New Order"},
    {OrderStatus::placed, "placed", "Placed"},
    {OrderStatus::preparing, "preparing", "Preparing"},
    {OrderStatus::ready, "ready", "Ready"},
    {OrderStatus::served, "served", "Served"},
    {OrderStatus::outForDelivery, "outForDelivery", "Out for delivery"},
    {OrderStatus::delivered, "delivered", "Delivered"},
    {OrderStatus::billed, "billed", "Billed"},
    {OrderStatus::completed, "completed", "Completed"},
    {OrderStatus::cancelled, "cancelled", "Cancelled"},
}};

// Both the building and the recognising of settlement methods use this text, and its length of 10
// decides where the channel id ends.
const QString kSettlement = QStringLiteral("Settlement");

// First character upper-cased, the rest unchanged.
QString capitalised(const QString &channel) {
    const QString t = channel.trimmed();
    if (t.isEmpty()) return t;
    return t.left(1).toUpper() + t.mid(1);
}

}  // namespace

namespace OrderStatusExt {

QString name(OrderStatus status) {
    for (const StatusText &t : kStatusNames)
        if (t.status == status) return QString::fromLatin1(t.name);
    return QStringLiteral("pending");
}

QString label(OrderStatus status) {
    for (const StatusText &t : kStatusNames)
        if (t.status == status) return QString::fromLatin1(t.label);
    return QString();
}

QString toString(OrderStatus status) {
    return QStringLiteral("OrderStatus.") + name(status);
}

// The comparison is case-sensitive, so "Served" is not found and gives pending, the same as an
// empty text.
OrderStatus fromName(const QString &name) {
    for (const StatusText &t : kStatusNames)
        if (name == QLatin1String(t.name)) return t.status;
    return OrderStatus::pending;
}

}  // namespace OrderStatusExt

namespace OrderChannel {

const QStringList &aggregators() {
    // These ids must stay lower case, since channelOfSettlement lower-cases its candidate before
    // looking here.
    static const QStringList ids{"talabat", "deliveroo", "careem", "noon",   "smiles",
                                 "eateasy", "instashop", "cari",   "munchon"};
    return ids;
}

bool isAggregator(const std::optional<QString> &channel) {
    return channel && aggregators().contains(channel->trimmed());
}

QString label(const QString &channel) {
    // Holds just the ids whose label is more than a capital first letter; "talabat" is absent
    // because capitalising already gives "Talabat".
    static const QList<std::pair<QString, QString>> fixed{
        {"dineIn", "Dine-In"},      {"takeaway", "Takeaway"}, {"eateasy", "EatEasy"},
        {"instashop", "InstaShop"}, {"munchon", "Munch:On"},
    };
    const QString t = channel.trimmed();
    for (const auto &[id, text] : fixed)
        if (t == id) return text;
    return capitalised(t);
}

// Uses the capitalised id, not the label: "eateasy" gives "EateasySettlement". A blank channel
// gives the bare "Settlement", which isSettlementMethod rejects.
QString settlementMethod(const QString &channel) {
    return capitalised(channel) + kSettlement;
}

bool isSettlementMethod(const QString &paymentMethod) {
    const QString t = paymentMethod.trimmed();
    // Something must stand before the suffix, so the bare word is not a settlement method.
    if (t.size() <= kSettlement.size()) return false;
    return t.toLower().endsWith(kSettlement.toLower());
}

std::optional<QString> channelOfSettlement(const QString &paymentMethod) {
    if (!isSettlementMethod(paymentMethod)) return std::nullopt;
    const QString t = paymentMethod.trimmed();
    // "TalabatSettlement" has 17 characters; dropping 10 leaves "Talabat", lower-cased to
    // "talabat". "DineInSettlement" passes the suffix check but yields "dinein", which is no
    // partner, so the result is none.
    const QString id = t.left(t.size() - kSettlement.size()).toLower();
    if (aggregators().contains(id)) return id;
    return std::nullopt;
}

}  // namespace OrderChannel
