/*
 * Holds the dialogs' decisions as functions of plain values, with no widget involved. Phones are
 * compared by their keyOf() key and not as typed, so the save rule, the look-up, the late-answer
 * check and the balance agree on what the same number is. Only PhoneLookup keeps state between
 * calls.
 */
#include "features/cashier/customers/customer_dialog_model.h"
#include "core/utils/number_format.h"

#include <QRegularExpression>

#include <cmath>

namespace features::cashier {

// The name is not required for a delivery; for credit it is the address that is not asked for.
bool deliveryCanSave(const QString &phone, const QString &address) {
    return CustomerRepository::isMobileKey(CustomerRepository::keyOf(phone)) && !address.trimmed().isEmpty();
}

bool creditCanSave(const QString &phone, const QString &name) {
    return CustomerRepository::isMobileKey(CustomerRepository::keyOf(phone)) && !name.trimmed().isEmpty();
}

std::optional<QString> PhoneLookup::changedTo(const QString &phone) {
    const QString key = CustomerRepository::keyOf(phone);
    // Only the latest key is kept. Deleting a digit and typing it again gives none, but going from
    // number A to B and back to A gives A a second time.
    if (!CustomerRepository::isMobileKey(key) || key == lastKey_) return std::nullopt;
    lastKey_ = key;
    return key;
}

bool lookupStillApplies(const QString &key, const QString &phoneNow) {
    return CustomerRepository::keyOf(phoneNow) == key;
}

CustomerFill deliveryFill(const SavedCustomer &saved, const QString &name, const QString &address) {
    CustomerFill fill;
    if (name.trimmed().isEmpty() && !saved.name.isEmpty()) fill.name = saved.name;
    if (address.trimmed().isEmpty() && !saved.address.isEmpty()) fill.address = saved.address;
    // Judged by the saved record, not by what was filled: with a name already typed nothing is
    // filled, yet a customer saved with a name still counts as returning.
    fill.returning = !saved.name.isEmpty() || !saved.address.isEmpty();
    return fill;
}

CustomerFill creditFill(const SavedCustomer &saved, const QString &name) {
    CustomerFill fill;
    if (name.trimmed().isEmpty() && !saved.name.isEmpty()) fill.name = saved.name;
    // A record with an address but no name does not count as returning here, though it does for a
    // delivery.
    fill.returning = !saved.name.isEmpty();
    return fill;
}

std::vector<SavedCustomer> pickerResults(const std::vector<SavedCustomer> &all, const QString &search) {
    const QString query = search.trimmed().toLower();
    std::vector<SavedCustomer> shown;
    if (query.isEmpty()) {
        for (const auto &c : all) {
            if (int(shown.size()) >= kPickerRecent) break;
            shown.push_back(c);
        }
        return shown;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = query.split(blanks, Qt::SkipEmptyParts);
    for (const auto &c : all) {
        if (int(shown.size()) >= kPickerMatches) break;
        const QString key = CustomerRepository::keyOf(c.phone);
        // Joined with blanks, which no search word contains, so a match cannot run from one field
        // into the next.
        const QString text = QStringList{c.name, c.phone, key, c.address}.join(QLatin1Char(' ')).toLower();
        const bool matches = std::all_of(words.begin(), words.end(), [&](const QString &word) {
            if (text.contains(word)) return true;
            const QString digits = CustomerRepository::keyOf(word);
            // Every text contains the empty string, so without the first test a word with no
            // digits would match everybody.
            return !digits.isEmpty() && key.contains(digits);
        });
        if (matches) shown.push_back(c);
    }
    return shown;
}

QString pickerEmptyText(bool listEmpty) {
    return listEmpty ? QStringLiteral("No saved customers yet — the first delivery saves one.")
                     : QStringLiteral("Nobody matches that. Type the number below instead.");
}

QString pickerTitle(const SavedCustomer &customer) {
    return customer.name.isEmpty() ? customer.phone : customer.name;
}

QString pickerOrders(const SavedCustomer &customer) {
    return customer.orderCount > 0 ? fmt::counted(customer.orderCount, QStringLiteral("order"), QStringLiteral("orders")) : QString();
}

QString pickerDetail(const SavedCustomer &customer) {
    if (customer.address.trimmed().isEmpty()) return customer.phone;
    return customer.phone + QStringLiteral("  ·  ") + customer.address;
}

double balanceForKey(const std::vector<PartyPhoneBalance> &partiesLatestFirst, const QString &key) {
    // A party without a phone would otherwise match an empty key and lend its balance to it.
    if (key.isEmpty()) return 0;
    for (const auto &party : partiesLatestFirst) {
        // The first match wins and nothing is added up: parties with 200 and then 50 on the same
        // number give 200, so the order of the list matters.
        if (CustomerRepository::keyOf(party.phone) == key) return party.balance;
    }
    return 0;
}

BalanceBox balanceBox(double balance) {
    BalanceBox box;
    box.shown = std::abs(balance) > 0.005;
    box.owes = balance > 0;
    box.amount = std::abs(balance);
    box.words = box.owes ? QStringLiteral("Already owes") : QStringLiteral("You owe them (can be set off)");
    return box;
}

}  // namespace features::cashier
