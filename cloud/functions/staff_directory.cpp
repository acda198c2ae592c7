/*
 * Finds staff documents by mobile number across restaurants and reads their fields with fallbacks.
 * findStaffByMobile queries the "staff" collections as a group and takes each entry's restaurant
 * and business from its path, not from its data. staffClaims goes through the same accessors as
 * other readers, so a sign-in carries the fallback role or id where the document lacks a usable
 * one.
 */
#include "cloud/functions/staff_directory.h"

#include "cloud/auth/server_docs.h"

namespace cloud::functions {

namespace {

// roleLabel keeps its own table of these names: a role added only here would be labelled "Waiter".
const QStringList kRoles{QStringLiteral("waiter"),  QStringLiteral("kitchen"),  QStringLiteral("manager"),
                         QStringLiteral("cashier"), QStringLiteral("delivery"), QStringLiteral("other")};

// "restaurants/<uid>/staff/<id>" or "restaurants/<uid>/businesses/<b>/staff/<id>".
std::optional<CallerScope> scopeOfStaffPath(const QString &path) {
    // "restaurants/u1/businesses/b1/staff/s1" has six parts and gives restaurant u1, business b1;
    // the four-part form leaves the business empty.
    const QStringList s = path.split(QLatin1Char('/'));
    if (s.size() == 4 && s[0] == QLatin1String("restaurants")) return CallerScope{s[1], QString()};
    if (s.size() == 6 && s[0] == QLatin1String("restaurants") && s[2] == QLatin1String("businesses"))
        return CallerScope{s[1], s[3]};
    // findStaffByMobile drops such a document, as it belongs to no restaurant.
    return std::nullopt;
}

}  // namespace

QString StaffEntry::staffId() const {
    // The stored id wins; the last path segment stands in when it is missing or empty.
    const QString id = data.value(QStringLiteral("id")).toString();
    return id.isEmpty() ? path.section(QLatin1Char('/'), -1) : id;
}

QString StaffEntry::name() const {
    const QVariant v = data.value(QStringLiteral("name"));
    return v.isNull() || !v.isValid() ? QStringLiteral("Staff") : v.toString();
}

QString StaffEntry::role() const {
    // The match is exact, so "Manager" with a capital reads as "waiter".
    const QString r = data.value(QStringLiteral("role")).toString();
    return kRoles.contains(r) ? r : QStringLiteral("waiter");
}

bool StaffEntry::isActive() const {
    const QVariant v = data.value(QStringLiteral("isActive"));
    // Only a stored boolean false makes an entry inactive.
    return !(v.typeId() == QMetaType::Bool && !v.toBool());
}

std::vector<StaffEntry> findStaffByMobile(engine::Engine &engine, const QVariantList &mobiles) {
    auto q = server_docs::groupQuery(QStringLiteral("staff"));
    // Compared with the text as stored, so a caller must pass each spelling a number may have.
    q.filters.push_back({FieldPath::parse(QStringLiteral("mobile")), Op::In, mobiles});
    std::vector<StaffEntry> out;
    for (const auto &doc : server_docs::query(engine, q))
        if (auto scope = scopeOfStaffPath(doc.path)) out.push_back({doc.path, doc.data, *scope});
    return out;
}

QString roleLabel(const QString &role) {
    static const QHash<QString, QString> labels{{QStringLiteral("waiter"), QStringLiteral("Waiter")},
                                                {QStringLiteral("kitchen"), QStringLiteral("Kitchen")},
                                                {QStringLiteral("manager"), QStringLiteral("Manager")},
                                                {QStringLiteral("cashier"), QStringLiteral("Cashier")},
                                                {QStringLiteral("delivery"), QStringLiteral("Delivery Boy")},
                                                {QStringLiteral("other"), QStringLiteral("Other")}};
    return labels.value(role, QStringLiteral("Waiter"));
}

QVariantMap staffClaims(const StaffEntry &staff) {
    return {{QStringLiteral("restaurantUid"), staff.scope.restaurantUid},
            {QStringLiteral("businessId"), staff.scope.businessId},
            {QStringLiteral("staffId"), staff.staffId()},
            {QStringLiteral("role"), staff.role()}};
}

}  // namespace cloud::functions
