#include "cloud/functions/staff_sign_in.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/staff_directory.h"
#include "core/security/pin_hash.h"
#include "core/utils/log.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QSet>

#include <exception>
#include <map>
#include <optional>

namespace cloud::functions {

namespace {

web::Response refuse(int status, const QString &message) {
    return web::Response::json(status, {{QStringLiteral("message"), message}});
}

// Staff accounts made by the PIN sign-in have an id of their own per staff member.
QString staffAccountUid(const StaffEntry &staff) {
    const QByteArray key =
        (staff.scope.restaurantUid + QLatin1Char('\n') + staff.scope.businessId + QLatin1Char('\n') + staff.staffId())
            .toUtf8();
    return QStringLiteral("staff_") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

QJsonArray textList(const QVariant &v) {
    QJsonArray out;
    for (const QVariant &e : v.toList()) out.append(e.toString());
    return out;
}

QString lockedMessage(qint64 waitMs) {
    const qint64 minutes = (waitMs + 59'999) / 60'000;
    return QStringLiteral("Too many wrong PINs. Try again in %1 minutes.").arg(minutes);
}

// Wrong PINs for a number nobody has are counted under a key of their own.
QString unknownMobileKey(const QString &mobile) {
    QString digits;
    for (const QChar c : mobile)
        if (c.isDigit()) digits += c;
    return QStringLiteral("unknownMobiles/") +
           QString::fromLatin1(
               QCryptographicHash::hash(digits.right(9).toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// Staff entries hold the legacy form, so a decoy of that form costs what a real check costs.
const QString &decoyHash() {
    static const QString hash = PinHash::hashLegacy(QStringLiteral("0000"));
    return hash;
}

// The mobile numbers a staff form may have stored for an account's phone ("+919876543210").
QVariantList mobilesOf(const QString &phoneNumber) {
    QString digits;
    for (const QChar c : phoneNumber)
        if (c.isDigit()) digits += c;
    if (digits.size() < 9) return {};
    return {digits.right(10), digits.right(9), digits, QStringLiteral("+") + digits};
}

}  // namespace

StaffSignIn::StaffSignIn(FunctionContext context)
    : context_(context),
      wrongPins_(context.engine, QStringLiteral("wrongStaffPins"), kWrongPinLimit, kLockoutMs),
      perAddress_(context.engine, QStringLiteral("staffLoginsPerAddress"), kAttemptsPerAddress, kLockoutMs) {}

QCoro::Task<web::Response> StaffSignIn::staffLogin(web::Request request) {
    const auto body = request.jsonBody();
    if (!body) co_return refuse(400, QStringLiteral("Enter your mobile number and PIN."));
    const QString mobile = body->value(QStringLiteral("mobile")).toString().trimmed();
    const QString pin = body->value(QStringLiteral("pin")).toString();
    const QString askedRole = body->value(QStringLiteral("role")).toString();
    if (mobile.isEmpty() || pin.isEmpty()) co_return refuse(400, QStringLiteral("Enter your mobile number and PIN."));
    // Counted for every attempt, right or wrong.
    if (!perAddress_.tryAcquire(auth::addressBlock(request.remoteAddress)))
        co_return refuse(429, QStringLiteral("Too many sign-in attempts. Wait a few minutes and try again."));

    const QString namedRestaurant = body->value(QStringLiteral("restaurantUid")).toString().trimmed();
    auto found = findStaffByMobile(context_.engine, {mobile});
    if (!namedRestaurant.isEmpty())
        std::erase_if(found, [&](const StaffEntry &e) { return e.scope.restaurantUid != namedRestaurant; });
    if (found.empty()) {
        // An unknown mobile answers as a wrong PIN does, after as much work and with the same
        // lockout, so the endpoint does not tell which numbers are someone's staff.
        const QString key = unknownMobileKey(mobile);
        if (!wrongPins_.tryAcquire(key)) co_return refuse(429, lockedMessage(wrongPins_.waitMs(key)));
        auto checking = context_.pins.verify(pin, {decoyHash()});
        (void)co_await checking;
        co_return refuse(401, QStringLiteral("Wrong PIN for this mobile."));
    }
    // Wrong PINs count per staff entry (one mobile in one restaurant): a right PIN elsewhere
    // clears nothing here, and a locked entry is not tried at all. Each try is counted as wrong
    // before its check and taken back when it was not: attempts made at once, on any server of
    // the store, never get more checks than the lockout leaves.
    std::vector<const StaffEntry *> tried;
    std::vector<qint64> tickets;
    QStringList hashes;
    qint64 lockedForMs = -1;
    for (const auto &entry : found) {
        const std::optional<qint64> ticket = wrongPins_.reserve(entry.path);
        if (!ticket) {
            const qint64 wait = wrongPins_.waitMs(entry.path);
            lockedForMs = lockedForMs < 0 ? wait : std::min(lockedForMs, wait);
            continue;
        }
        tried.push_back(&entry);
        tickets.push_back(*ticket);
        hashes.append(entry.data.value(QStringLiteral("pinHash")).toString());
    }
    const auto releaseAll = [&] {
        for (size_t i = 0; i < tried.size(); ++i) wrongPins_.release(tried[i]->path, tickets[i]);
    };
    if (tried.empty()) co_return refuse(429, lockedMessage(lockedForMs));
    // Each restaurant's entries are checked in that restaurant's turn: hashes planted by one
    // restaurant never hold the checks of another.
    std::map<QString, std::vector<qsizetype>> byRestaurant;
    for (size_t i = 0; i < tried.size(); ++i) byRestaurant[tried[i]->scope.restaurantUid].push_back(qsizetype(i));
    std::vector<std::pair<const std::vector<qsizetype> *, QCoro::Task<std::vector<bool>>>> checks;
    for (const auto &[restaurant, indexes] : byRestaurant) {
        QStringList theirs;
        for (qsizetype i : indexes) theirs.append(hashes[i]);
        checks.emplace_back(&indexes, context_.pins.verify(restaurant, pin, theirs));
    }
    std::vector<bool> matches(tried.size(), false);
    std::exception_ptr unchecked;
    for (auto &[indexes, checking] : checks) {
        try {
            const std::vector<bool> theirs = co_await std::move(checking);
            for (size_t k = 0; k < indexes->size(); ++k) matches[size_t((*indexes)[k])] = theirs[k];
        } catch (const Error &) {
            unchecked = std::current_exception();  // the PINs were not weighed: no try counts
        }
    }
    if (unchecked) {
        releaseAll();
        std::rethrow_exception(unchecked);
    }

    const StaffEntry *inactive = nullptr;
    const StaffEntry *otherRole = nullptr;
    const StaffEntry *signedIn = nullptr;
    // One person may be staff of several restaurants with other PINs: a PIN right for one entry
    // was meant for that entry, and counts as wrong for none of the others.
    bool anyMatched = false;
    for (size_t i = 0; i < tried.size(); ++i)
        anyMatched = anyMatched || (matches[i] && !hashes[qsizetype(i)].isEmpty());
    for (size_t i = 0; i < tried.size(); ++i) {
        const StaffEntry &entry = *tried[i];
        if (!matches[i] || hashes[qsizetype(i)].isEmpty()) {
            if (anyMatched) wrongPins_.release(entry.path, tickets[i]);
            continue;
        }
        wrongPins_.forget(entry.path);
        if (signedIn) continue;
        if (!entry.isActive()) {
            if (!inactive) inactive = &entry;
        } else if (!askedRole.isEmpty() && entry.role() != askedRole) {
            if (!otherRole) otherRole = &entry;
        } else {
            signedIn = &entry;
        }
    }
    if (signedIn) {
        const StaffEntry &entry = *signedIn;
        const QString token = context_.auth.mintCustomToken(staffAccountUid(entry), staffClaims(entry));
        QJsonObject answer{
            {QStringLiteral("token"), token},
            {QStringLiteral("restaurantUid"), entry.scope.restaurantUid},
            {QStringLiteral("businessId"), entry.scope.businessId},
            {QStringLiteral("staffId"), entry.staffId()},
            {QStringLiteral("name"), entry.name()},
            {QStringLiteral("role"), entry.role()},
            {QStringLiteral("assignedZoneIds"), textList(entry.data.value(QStringLiteral("assignedZoneIds")))},
            {QStringLiteral("kitchenScope"), entry.data.value(QStringLiteral("kitchenScope")).toString()}};
        if (entry.data.value(QStringLiteral("allowedScreens")).typeId() == QMetaType::QVariantList)
            answer.insert(QStringLiteral("allowedScreens"),
                          textList(entry.data.value(QStringLiteral("allowedScreens"))));
        logLine(QStringLiteral("[Functions] staffLogin signed in staff %1 of %2")
                    .arg(entry.staffId(), entry.scope.restaurantUid));
        co_return web::Response::json(200, answer);
    }
    if (inactive) co_return refuse(403, QStringLiteral("%1 is inactive. Ask admin to activate.").arg(inactive->name()));
    if (otherRole) {
        const QString label = roleLabel(otherRole->role());
        co_return refuse(403,
                         QStringLiteral("%1 is registered as %2 — open the %2 tab.").arg(otherRole->name(), label));
    }
    co_return refuse(401, QStringLiteral("Wrong PIN for this mobile."));
}

// An owner has a restaurant root of his own, or an owner's name on his account.
bool StaffSignIn::ownsRestaurant(const QString &uid) {
    if (server_docs::get(context_.engine, CallerScope{uid, {}}.rootPath())) return true;
    const auto user = server_docs::get(context_.engine, QStringLiteral("users/") + uid);
    return user && !user->data.value(QStringLiteral("name")).toString().trimmed().isEmpty();
}

QVariant StaffSignIn::claimStaffAccess(const Caller &caller, const QVariant &data) {
    requireSignedIn(caller);
    const auto account = context_.auth.accounts().find(caller.uid);
    if (!account) throw Error(ErrorCode::Unauthenticated, QStringLiteral("the account no longer exists"));
    // Another restaurant listing an owner's mobile never makes the owner its staff.
    if (ownsRestaurant(caller.uid)) return QVariantMap{{QStringLiteral("isStaff"), false}};
    const QString named = data.toMap().value(QStringLiteral("restaurantUid")).toString().trimmed();
    const QVariantList mobiles = mobilesOf(account->phoneNumber);
    const auto staff = mobiles.isEmpty() ? std::vector<StaffEntry>{} : findStaffByMobile(context_.engine, mobiles);
    std::vector<const StaffEntry *> candidates;
    QSet<QString> restaurants;
    for (const auto &entry : staff) {
        if (!entry.isActive() || (!named.isEmpty() && entry.scope.restaurantUid != named)) continue;
        candidates.push_back(&entry);
        restaurants.insert(entry.scope.restaurantUid);
    }
    if (restaurants.size() > 1)
        throw Error(ErrorCode::FailedPrecondition,
                    QStringLiteral("This mobile is staff at more than one restaurant; name the restaurant to join."));
    if (!candidates.empty()) {
        const StaffEntry &entry = *candidates.front();
        context_.auth.setClaims(caller.uid, staffClaims(entry));
        QVariantMap answer{{QStringLiteral("isStaff"), true},
                           {QStringLiteral("restaurantUid"), entry.scope.restaurantUid},
                           {QStringLiteral("businessId"), entry.scope.businessId},
                           {QStringLiteral("staffId"), entry.staffId()},
                           {QStringLiteral("name"), entry.name()},
                           {QStringLiteral("role"), entry.role()}};
        if (entry.data.value(QStringLiteral("allowedScreens")).typeId() == QMetaType::QVariantList)
            answer.insert(QStringLiteral("allowedScreens"), entry.data.value(QStringLiteral("allowedScreens")));
        return answer;
    }
    // No longer staff anywhere: the account keeps no staff claims.
    context_.auth.setClaims(caller.uid, {{QStringLiteral("restaurantUid"), QVariant()},
                                         {QStringLiteral("businessId"), QVariant()},
                                         {QStringLiteral("staffId"), QVariant()},
                                         {QStringLiteral("role"), QVariant()}});
    return QVariantMap{{QStringLiteral("isStaff"), false}};
}

}  // namespace cloud::functions
