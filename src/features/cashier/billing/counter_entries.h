#pragma once

// The cashier screen is put together from pieces that are built apart: the shell with the menu
// grid and top bar, the bill panel, the sheets and dialogs it opens, and the flows behind the
// panel's buttons. The application's wiring fills the entries with an override of the two
// providers below (src/app/wiring), and the screen reads them from its container when it is
// drawn. An entry that nobody filled hides its control: there is never a dead tap.

#include "core/state/providers.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

struct Bill;

namespace features::cashier {

// How the bill panel is hosted: beside the grid on a wide screen, in the phone's bill sheet.
enum class PanelHost { Wide, PhoneSheet };

struct CounterEntries {
    // The bill panel widget, parented to `parent`.
    std::function<QWidget *(QWidget *parent, PanelHost host)> billPanel;

    // Sheets and dialogs the top bar, the grid and the panel open, over the screen of `from`.
    std::function<void(QWidget *from)> openTableSelector;
    std::function<void(QWidget *from)> openOnlineOrder;
    std::function<void(QWidget *from)> openParcelPayments;
    std::function<void(QWidget *from)> openKitchenLive;
    std::function<void(QWidget *from)> openDeliveryDetails;
    std::function<void(QWidget *from)> openPendingBills;
    // The delivery desk's sheet of the day's delivery and pickup orders.
    std::function<void(QWidget *from)> openDeliveryOrders;
    std::function<void(QWidget *from)> openCompanyBuyer;
    std::function<void(QWidget *from)> openCreditCustomer;
    // The split-bill sheet for the cart, with the panel's TOTAL.
    std::function<void(QWidget *from, double total)> openSplitBill;

    // The success overlay over the screen of `from`: title, message, printed, paper wanted.
    std::function<void(QWidget *from, QString title, QString message, bool printed, bool paperWanted)>
        showSuccessOverlay;
    // The UPI payment dialog for a saved bill, with the restaurant's trimmed UPI id.
    std::function<void(QWidget *from, const Bill &bill, QString upiId)> showUpiDialog;
    // The credit customer dialog: (name, phone), or none when dismissed.
    std::function<QCoro::Task<std::optional<std::pair<QString, QString>>>(QWidget *from)> askCreditCustomer;
    // The delivery details dialog with the current (address, name, phone): the answer, or none.
    std::function<QCoro::Task<std::optional<std::array<QString, 3>>>(QWidget *from, std::array<QString, 3> current)>
        askDeliveryDetails;
    // Saves a customer by phone in the cloud address book (name, phone, address); started, not awaited.
    std::function<void(QString name, QString phone, QString address)> upsertCustomer;
    // The card scheme a bill of `method` records (the accepted schemes and the cashier's pick).
    std::function<std::optional<QString>(QString method)> cardBrandForBill;
};

// The flows behind the bill panel's buttons. They read the cart and its side state from the
// container that holds them, so their work goes on when the panel that started them is gone.
struct CounterFlows {
    // SEND KOT.
    std::function<void(QWidget *from)> sendKot;
    // PRINT BILL and SEND DELIVERY, with the panel's TOTAL.
    std::function<void(QWidget *from, double total)> printBill;
    // QUICK BILL (printReceipt true) and SAVE ONLY (false).
    std::function<void(QWidget *from, bool printReceipt)> quickBill;
};

// Empty unless the application's wiring (or a test) overrides them.
extern const state::Provider<CounterEntries> counterEntriesProvider;
extern const state::Provider<CounterFlows> counterFlowsProvider;

}  // namespace features::cashier
