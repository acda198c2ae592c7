/*
 * Sums bills one by one, or joins two sums already made.
 */
#include "core/billing/bill_takings.h"

void BillTakings::addBill(const Bill &bill) {
    bills += 1;
    sales += bill.total;
    discounts += bill.discountAmount;
    cash += bill.cashPortion();
    card += bill.cardPortion();
    credit += bill.creditPortion();
    // Any other method adds nothing here; its money shows only in the portions above.
    if (bill.paymentMethod == QLatin1String("UPI")) upi += bill.total;
}

void BillTakings::addLater(const BillTakings &later) {
    bills += later.bills;
    // A new amount must be added to this list too, or joined sums will miss it.
    for (auto field : {&BillTakings::sales, &BillTakings::discounts, &BillTakings::cash, &BillTakings::card,
                       &BillTakings::upi, &BillTakings::credit})
        this->*field += later.*field;
}
