#pragma once

#include <QString>

#include <functional>

namespace e2e {

class DayRun;
class Device;

// A parcel sale on the till's counter screen, as a person makes it.
struct ParcelSale {
    QString step;
    QString searched;      // found by the search, Enter adds the top match
    bool picks = false;    // the match asks its size and add-ons: the sale takes kChoiceDish's
    QString tapped;        // tapped on its card (empty: none)
    QString payment;       // the payment chip (empty: none tapped)
    QString confirmTotal;  // as the confirm dialog (or the QUICK BILL button) shows it
    double total = 0;      // the bill's total, computed here
    bool quick = false;    // QUICK BILL: one tap saves and prints, as Cash unless a chip says else
    QString cgstShown;     // the CGST the bill on screen shows (empty: not checked)
    qint64 kitchenTicketMs = 0;  // its kitchen ticket prints by itself within this of the tap (0: unchecked)
    std::function<void(Device &)> onTheBill = {};  // done on the bill before it is paid (a loyalty number)
    Device *till = nullptr;  // the till that sells it (none: the run's first till)
};

// The desktop asks the quantity of a dish it adds (unless fast add is on): one; then the bill
// shows `nextLine` ("cashier.line.<n>").
void answerOne(Device &till, const QString &nextLine);

// Makes the sale, waits for its receipt and checks its total; the bill goes into the day's ledger
// with its printed number.
void sellParcel(DayRun &run, const ParcelSale &sale);

}  // namespace e2e
