/*
 * Serves the account calls: granting the superadmin claim, wiping a restaurant or its bills, and
 * checking a void PIN. Each call first settles who is asking, then works through the services held
 * in the context. Deletion is built in layers: deleteMyRestaurant() runs clearRoot() for each
 * business and then for the restaurant, and clearRoot() empties the listed collections through
 * clearCollection(). PIN checks depend on a counter of wrong tries, which reserves a try before
 * the asynchronous check starts.
 */
#include "cloud/functions/account_functions.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/value/path.h"
#include "core/utils/log.h"

namespace cloud::functions {

namespace {

// Every collection the application keeps under a restaurant's (or a business's) root.
const QStringList kRootCollections{QStringLiteral("bills"),
                                   QStringLiteral("menu_items"),
                                   QStringLiteral("categories"),
                                   QStringLiteral("expenses"),
                                   QStringLiteral("parties"),
                                   QStringLiteral("inventory"),
                                   QStringLiteral("inventory_movements"),
                                   QStringLiteral("attendance"),
                                   QStringLiteral("salary_payments"),
                                   QStringLiteral("inventory_requests"),
                                   QStringLiteral("staff"),
                                   QStringLiteral("counter_claims"),
                                   QStringLiteral("waiter_orders"),
                                   QStringLiteral("cash_sessions"),
                                   QStringLiteral("cash_session_locks"),
                                   QStringLiteral("day_closes"),
                                   QStringLiteral("order_edits"),
                                   QStringLiteral("customers"),
                                   QStringLiteral("settlements"),
                                   QStringLiteral("loyalty_claims"),
                                   QStringLiteral("loyalty_customers"),
                                   QStringLiteral("tables"),
                                   QStringLiteral("zones"),
                                   QStringLiteral("purchase_bills"),
                                   QStringLiteral("money_accounts"),
                                   QStringLiteral("money_movements"),
                                   QStringLiteral("fund_transfers"),
                                   QStringLiteral("private")};

// Takes only a real boolean true: the text "true" or the number 1 gives false, so neither leads to
// the login being deleted.
bool isTrue(const QVariant &v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

}  // namespace

AccountFunctions::AccountFunctions(FunctionContext context)
    : context_(context),
      wrongVoidPins_(context.engine, QStringLiteral("wrongVoidPins"), kWrongVoidPinLimit, kVoidPinLockoutMs) {}

QVariant AccountFunctions::claimSuperadmin(const Caller &caller) {
    requireSignedIn(caller);
    const auto account = context_.auth.accounts().find(caller.uid);
    // A listed uid is enough, or else the account's phone number when that is listed; an account
    // without a number is not compared, so a blank entry in the list matches nobody. The account
    // itself must exist in either case.
    const bool maker = context_.settings.makerUids.contains(caller.uid) ||
                       (account && !account->phoneNumber.isEmpty() &&
                        context_.settings.makerPhoneNumbers.contains(account->phoneNumber));
    if (!maker || !account) return QVariantMap{{QStringLiteral("success"), false}};
    context_.auth.setClaims(caller.uid, {{QStringLiteral("superadmin"), true}});
    logLine(QStringLiteral("[Functions] claimSuperadmin granted to %1").arg(caller.uid));
    return QVariantMap{{QStringLiteral("success"), true}};
}

// Each round asks for the first chunk again, with no cursor, because the previous round's
// documents are gone by then. Two and a half chunks take three commits and a fourth query, whose
// empty answer ends the loop. Chunks are committed separately, so a failure leaves the earlier
// ones deleted.
int AccountFunctions::clearCollection(const QString &collectionPath) {
    int removed = 0;
    for (;;) {
        auto q = server_docs::collectionQuery(collectionPath);
        q.limit = kDeleteChunk;
        const auto docs = server_docs::query(context_.engine, q);
        if (docs.empty()) return removed;
        std::vector<Write> writes;
        for (const auto &doc : docs) writes.push_back(server_docs::deleteWrite(doc.path));
        server_docs::commit(context_.engine, std::move(writes));
        removed += int(docs.size());
    }
}

int AccountFunctions::clearRoot(const QString &rootPath) {
    int removed = 0;
    for (const QString &collection : kRootCollections) removed += clearCollection(paths::join(rootPath, collection));
    // The root document goes last: if clearing a collection throws, a business is still found by
    // its document when the call is repeated. It is not part of the returned count.
    server_docs::commit(context_.engine, {server_docs::deleteWrite(rootPath)});
    return removed;
}

QVariant AccountFunctions::deleteMyRestaurant(const Caller &caller, const QVariant &data) {
    requireOwner(caller);
    const QString root = CallerScope{caller.uid, {}}.rootPath();
    const QString businesses = paths::join(root, QStringLiteral("businesses"));
    // kRootCollections does not list the businesses, so each one is cleared here as a root of its
    // own.
    for (const auto &business : server_docs::query(context_.engine, server_docs::collectionQuery(businesses)))
        clearRoot(business.path);
    clearRoot(root);
    server_docs::commit(context_.engine, {server_docs::deleteWrite(QStringLiteral("users/") + caller.uid)});
    // The trailing slash ends the prefix at a whole path segment, so a uid that merely begins with
    // this one does not match.
    const int files = context_.files.removeUnder(root + QLatin1Char('/'));
    logLine(
        QStringLiteral("[Functions] deleteMyRestaurant removed the data of %1 (%2 files)").arg(caller.uid).arg(files));
    QVariantMap answer{{QStringLiteral("success"), true}};
    if (isTrue(data.toMap().value(QStringLiteral("deleteLogin")))) {
        try {
            context_.auth.deleteAccount(caller.uid);
        } catch (const std::exception &e) {
            // The data is already gone by now, so a login that cannot be deleted is reported
            // beside success instead of failing the call.
            answer.insert(QStringLiteral("loginError"), QString::fromUtf8(e.what()));
        }
    }
    return answer;
}

QVariant AccountFunctions::clearMyBills(const Caller &caller, const QVariant &data) {
    requireOwner(caller);
    const QVariant business = data.toMap().value(QStringLiteral("businessId"));
    const QString businessId = business.isNull() ? QString() : business.toString().trimmed();
    if (!businessId.isEmpty() && !isPlainId(businessId))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("bad business id"));
    const int removed =
        clearCollection(paths::join(CallerScope{caller.uid, businessId}.rootPath(), QStringLiteral("bills")));
    logLine(QStringLiteral("[Functions] clearMyBills removed %1 bills of %2").arg(removed).arg(caller.uid));
    return QVariantMap{{QStringLiteral("removed"), removed}};
}

// Lets an owner choose the business whose PIN is checked. Owner "u1" naming " b1 " gets b1 if its
// document exists, and a blank text gives the restaurant's own root; a malformed or unknown id
// falls back to the scope of the sign-in.
CallerScope AccountFunctions::voidPinScope(const Caller &caller, const QVariant &data) const {
    const CallerScope token = scopeOf(caller);
    const QVariant named = data.toMap().value(QStringLiteral("businessId"));
    if (named.typeId() != QMetaType::QString) return token;
    try {
        requireOwner(caller);
    } catch (const Error &) {
        return token;  // staff keep the business of their sign-in
    }
    const QString business = named.toString().trimmed();
    if (business.isEmpty()) return CallerScope{caller.uid, {}};
    const CallerScope asked{caller.uid, business};
    if (!isPlainId(business) || !server_docs::get(context_.engine, asked.rootPath())) return token;
    return asked;
}

// The arguments are taken by value because the coroutine may suspend at co_await, and references
// could outlive what they refer to.
QCoro::Task<QVariant> AccountFunctions::verifyVoidPin(Caller caller, QVariant data) {
    const CallerScope scope = voidPinScope(caller, data);
    const QVariant pinValue = data.toMap().value(QStringLiteral("pin"));
    if (pinValue.typeId() != QMetaType::QString)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("pin must be text"));
    const auto security = server_docs::get(context_.engine, scope.rootPath() + QStringLiteral("/private/security"));
    // The security document wins as a whole: when it exists without a hash, the root document is
    // not consulted and the answer is "not configured".
    const auto holder = security ? security : server_docs::get(context_.engine, scope.rootPath());
    const QString hash = holder ? holder->data.value(QStringLiteral("voidPinHash")).toString() : QString();
    if (hash.isEmpty()) co_return QVariantMap{{QStringLiteral("configured"), false}, {QStringLiteral("ok"), false}};
    // Tries are counted per caller and root, so one person's wrong PINs do not use up another's
    // tries.
    const QString key = caller.uid + QLatin1Char('@') + scope.rootPath();
    // Counted as wrong before the check and taken back when right: checks made at once never
    // get past the limit together.
    const std::optional<qint64> ticket = wrongVoidPins_.reserve(key);
    if (!ticket)
        throw Error(ErrorCode::FailedPrecondition, QStringLiteral("too many wrong void PINs; try again later"));
    bool ok = false;
    try {
        auto checking = context_.pins.verify(scope.restaurantUid, pinValue.toString(), {hash});
        ok = (co_await checking).front();
    } catch (const Error &) {
        wrongVoidPins_.release(key, *ticket);  // not weighed: the try does not count
        throw;
    }
    // A wrong PIN keeps its reservation, and that is what counts towards the limit.
    if (ok) wrongVoidPins_.release(key, *ticket);
    co_return QVariantMap{{QStringLiteral("configured"), true}, {QStringLiteral("ok"), ok}};
}

}  // namespace cloud::functions
