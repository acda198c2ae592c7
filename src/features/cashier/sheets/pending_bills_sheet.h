#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

struct Bill;
class DateTime;

namespace features::cashier {

struct FiredParcel;

// What is still to be collected at the counter: the parcels sent to the kitchen without a bill
// (a tap loads one into the cart) and the pay-later bills (reprint, void, settle, or a tap to
// load one into the cart).
class PendingBillsSheet : public QWidget {
    Q_OBJECT
public:
    explicit PendingBillsSheet(state::ProviderContainer &container, QWidget *parent = nullptr);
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
    void refresh();
    void addRows(std::shared_ptr<std::vector<std::function<QWidget *()>>> rows, std::size_t from, int generation);
    QWidget *parcelRow(const FiredParcel &parcel, const DateTime &now);
    QWidget *billRow(const Bill &bill, const DateTime &now, bool printer);
    void closeWith(const QString &message);

    state::ProviderContainer *container_;
    state::ProviderWatcher *watcher_;
    QLabel *total_;
    QLabel *empty_;
    QWidget *listHolder_;
    QVBoxLayout *list_;
    int generation_ = 0;
};

// Closes the sheet or dialog that holds `content`.
void closeEnclosingRoute(QWidget *content);
// A snack bar over the window `window` (none when it has no host).
void showCounterMessage(QWidget *window, const QString &text, int64_t durationMs = 4'000);

}  // namespace features::cashier
