#pragma once

#include "core/state/state_fwd.h"
#include "core/utils/date_time.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/cashier_providers.h"
#include "models/bill.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace features::cashier {

// What is still to be collected at the counter: the parcels sent to the kitchen without a bill
// (a tap loads one into the cart) and the pay-later bills (reprint, void, settle, or a tap to
// load one into the cart).
class PendingBillsSheet : public QWidget {
    Q_OBJECT
public:
    explicit PendingBillsSheet(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~PendingBillsSheet() override;
    // Opens the sheet over the window of `from`; returns at once.
    static void show(QWidget *from, state::ProviderContainer &container);

    void tapParcel(const FiredParcel &parcel);
    void tapBill(const Bill &bill);
    void reprint(const Bill &bill);
    void confirmVoid(const Bill &bill);
    void openSettle(const Bill &bill);

    // Rows drawn at once; the rest follow a turn of the event loop later.
    static constexpr std::size_t kRowsPerTurn = 10;

private:
    // A row of the list (a caption, a fired parcel or a bill) with what it shows; it is made
    // again only when that changed.
    struct Row {
        QString kind;
        QStringList shows;
        std::optional<FiredParcel> parcel;
        std::optional<Bill> bill;
        bool printer = false;
        bool operator==(const Row &) const = default;
    };

    void refresh();
    QWidget *makeRow(const Row &row);
    QWidget *parcelRow(const FiredParcel &parcel, const DateTime &now);
    QWidget *billRow(const Bill &bill, const DateTime &now, bool printer);
    void closeWith(const QString &message);

    state::ProviderContainer *container_;
    state::ProviderWatcher *watcher_;
    QLabel *total_;
    QLabel *empty_;
    QWidget *listHolder_;
    QVBoxLayout *list_;
    std::unique_ptr<widgets::KeyedRows<QString, Row>> rows_;
    DateTime now_;                 // the time the rows being made show their ages against
    std::size_t shownRows_ = 0;    // how many of the rows are drawn so far
};

// Closes the sheet or dialog that holds `content`.
void closeEnclosingRoute(QWidget *content);
// A snack bar over the window `window` (none when it has no host).
void showCounterMessage(QWidget *window, const QString &text, int64_t durationMs = 4'000);

}  // namespace features::cashier
