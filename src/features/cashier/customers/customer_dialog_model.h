#pragma once

// What the delivery and credit customer dialogs decide, apart from their widgets: when SAVE is
// allowed, which typed number is looked up, what a saved customer fills, and the picker's rows.

#include "features/cashier/order/customer_repository.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::cashier {

bool deliveryCanSave(const QString &phone, const QString &address);
bool creditCanSave(const QString &phone, const QString &name);

// The number last looked up. A key is looked up once per dialog, on a change of the number
// only, however often it is typed again.
class PhoneLookup {
public:
    // The key to look up after the mobile field changed to `phone`, or none.
    std::optional<QString> changedTo(const QString &phone);
    // A picked customer's key counts as looked up.
    void remember(const QString &key) { lastKey_ = key; }
    const QString &lastKey() const { return lastKey_; }

private:
    QString lastKey_;
};

// An answer for `key` still belongs to the dialog only while the mobile field has that key.
bool lookupStillApplies(const QString &key, const QString &phoneNow);

// What a saved customer fills: only fields that are empty after trimming; `returning` turns the
// returning-customer line on (it never turns it off).
struct CustomerFill {
    std::optional<QString> name;
    std::optional<QString> address;
    bool returning = false;
};
CustomerFill deliveryFill(const SavedCustomer &saved, const QString &name, const QString &address);
CustomerFill creditFill(const SavedCustomer &saved, const QString &name);

// The picker: the first 30 customers for an empty search, else the first 50 whose text holds
// every word (a word's digits also match the phone key).
inline constexpr int kPickerRecent = 30;
inline constexpr int kPickerMatches = 50;
std::vector<SavedCustomer> pickerResults(const std::vector<SavedCustomer> &all, const QString &search);
QString pickerEmptyText(bool listEmpty);
QString pickerTitle(const SavedCustomer &customer);
QString pickerOrders(const SavedCustomer &customer);  // "" when no order was counted
QString pickerDetail(const SavedCustomer &customer);

// The credit book's balance of a phone key: the first party, latest activity first, whose phone
// digits equal the key; 0 for none or an empty key.
struct PartyPhoneBalance {
    QString phone;
    double balance = 0;
};
double balanceForKey(const std::vector<PartyPhoneBalance> &partiesLatestFirst, const QString &key);

// The credit dialog's balance box: hidden within 0.005 of 0.
struct BalanceBox {
    bool shown = false;
    bool owes = false;  // the customer owes the restaurant (amber); else the restaurant owes (teal)
    double amount = 0;  // the absolute amount
    QString words;
};
BalanceBox balanceBox(double balance);


}  // namespace features::cashier
