// After the day, read back from the cloud server as the owner: it holds what the till did.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/money_checks.h"
#include "steps/owner_cloud.h"

#include <algorithm>

namespace e2e {

namespace {

// A field of the document holds exactly this text.
bool holdsText(const QVariantMap &document, const QString &text) {
    // Only the document's own top-level values are compared, and only those stored as text. A PIN
    // inside a nested map or list, or one stored as a number, does not count as a match here.
    for (const QVariant &value : document)
        if (value.typeId() == QMetaType::QString && value.toString() == text) return true;
    return false;
}

}  // namespace

// Reads and compares only. Each step takes its own owner's reader, and the first mismatch throws a
// DriverError that names what differs.
void checkTheCloud(DayRun &run) {
    run.step(QStringLiteral("the cloud holds the staff and the void PIN as hashes only"), [&] {
        const CloudReader cloud = ownerCloud(run);
        const auto staff = cloud.documents(QStringLiteral("staff"));
        // The three staff members are looked up one by one, so extra staff documents in the cloud
        // do no harm, while a missing one ends the step.
        for (const StaffMember &member : {kCashier, kWaiter, kKitchen}) {
            const auto stored = std::find_if(staff.begin(), staff.end(), [&](const auto &doc) {
                // The mobile number ties a stored document to its staff member. The document's id
                // plays no part.
                return doc.second.value(QStringLiteral("mobile")).toString() == member.mobile;
            });
            if (stored == staff.end()) throw DriverError(member.name + QStringLiteral(" is not in the cloud's staff"));
            // A missing pinHash field reads as an empty string, so the test for empty below also
            // covers a document without the field.
            const QString hash = stored->second.value(QStringLiteral("pinHash")).toString();
            // The hash must be there and must differ from the PIN, and no other text field of the
            // same document may equal the PIN. How the hash is made is not judged, only that it is
            // not the PIN itself.
            if (hash.isEmpty() || hash == member.pin || holdsText(stored->second, member.pin))
                throw DriverError(member.name + QStringLiteral("'s PIN is not stored as a hash"));
        }
        const QString voidPin =
            cloud.document(QStringLiteral("private/security")).value(QStringLiteral("voidPinHash")).toString();
        // The same two tests as for the staff: an absent field or the plain PIN in the hash's
        // place both end the step.
        if (voidPin.isEmpty() || voidPin == kVoidPin)
            throw DriverError(QStringLiteral("the void PIN is not stored as a hash"));
        // The settings are a different document from private/security, so a plain copy of the PIN
        // there would pass the check above unnoticed.
        if (holdsText(cloud.document(QString()), kVoidPin))
            throw DriverError(QStringLiteral("the settings hold the void PIN in clear"));
    });
    run.step(QStringLiteral("the cloud's bills add up and match what the day printed"), [&] {
        const CloudReader cloud = ownerCloud(run);
        // Both lists are filled in one pass, so entry i of numbers belongs to entry i of bills.
        QList<QVariantMap> bills;
        QStringList numbers;
        for (const auto &doc : cloud.documents(QStringLiteral("bills"))) {
            bills.append(doc.second);
            numbers.append(doc.second.value(QStringLiteral("billNumber")).toString());
        }
        // The tax rate comes from the cloud's own settings, so the bills are checked against the
        // rate stored beside them and not against a constant of the test.
        const double taxPercent = cloud.document(QString()).value(QStringLiteral("gstPercentage")).toDouble();
        checkBillArithmetic(bills, taxPercent);
        checkNumbering(numbers);
        // The run's ledger is what the test noted while selling. This is where the cloud's bills
        // are held against it.
        checkLedger(run.day(), bills);
        run.figure(QStringLiteral("bills in the cloud: %1, sales %2").arg(bills.size()).arg(salesOf(bills), 0, 'f', 2));
    });
    run.step(QStringLiteral("the cloud holds the till's shift and its day close"), [&] {
        const CloudReader cloud = ownerCloud(run);
        const auto shifts = cloud.documents(QStringLiteral("cash_sessions"));
        // The count is checked before first() is called, since first() on an empty list is
        // undefined.
        if (shifts.size() != 1)
            throw DriverError(QStringLiteral("the cloud holds %1 shifts, not 1").arg(shifts.size()));
        const QVariantMap &shift = shifts.first().second;
        // The float is kept as text, so it is turned into a number once here. The trailing
        // underscore is needed because float is a keyword.
        const double float_ = kOpeningFloat.toDouble();
        // One billing counter: the till holds counter 1 without a pick.
        if (shift.value(QStringLiteral("counterId")).toString() != QLatin1String("1"))
            throw DriverError(QStringLiteral("the cloud's shift is on counter \"%1\", not 1")
                                  .arg(shift.value(QStringLiteral("counterId")).toString()));
        // The counted cash is compared with the opening float too: this shift has to end with
        // exactly its float in the drawer. The numbers are compared exactly, without rounding to
        // the paisa.
        if (shift.value(QStringLiteral("status")).toString() != QLatin1String("closed") ||
            shift.value(QStringLiteral("openingFloat")).toDouble() != float_ ||
            shift.value(QStringLiteral("countedCash")).toDouble() != float_)
            throw DriverError(QStringLiteral("the cloud's shift is not the till's: status %1, float %2, counted %3")
                                  .arg(shift.value(QStringLiteral("status")).toString())
                                  .arg(shift.value(QStringLiteral("openingFloat")).toDouble())
                                  .arg(shift.value(QStringLiteral("countedCash")).toDouble()));
        const auto days = cloud.documents(QStringLiteral("day_closes"));
        // Only the number of day closes is checked here, not their contents.
        if (days.size() != 1)
            throw DriverError(QStringLiteral("the cloud holds %1 day closes, not 1").arg(days.size()));
    });
}

}  // namespace e2e
