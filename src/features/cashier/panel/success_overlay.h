#pragma once

// The short confirmation after a bill or a kitchen send, and the UPI payment dialog shown
// instead of it when a UPI payment can be collected.

#include "core/state/state_fwd.h"
#include "core/theme/icon.h"
#include "core/widgets/dialogs.h"
#include "models/bill.h"
#include "models/restaurant_settings.h"

#include <QColor>
#include <QString>

namespace features::cashier {

// The overlay's look: done (printed, or no paper wanted) is teal, else amber.
struct SuccessLook {
    bool done = false;
    QColor colour;
    Icon::Name icon = Icon::save;  // a printer when printed, else a save mark
    bool printerHint = false;  // "Connect printer in Settings"
};
SuccessLook successLook(bool printed, bool wantedPaper);

// Closes itself 700 ms after it shows; a tap beside it does not close it.
class SuccessOverlay : public DialogRoute {
    Q_OBJECT
public:
    static constexpr int64_t kShowMs = 700;
    SuccessOverlay(const QString &numberText, const QString &message, bool printed, bool wantedPaper,
                   QWidget *parent = nullptr);
};

// Shows the overlay over the window of `from` and returns at once.
void showSuccessOverlay(QWidget *from, const QString &numberText, const QString &message, bool printed,
                        bool wantedPaper = true);

// "Bill <number> saved" with the payment QR for the amount; WHATSAPP BILL opens the WhatsApp
// bill dialog over it, DONE (or a tap beside it) closes it. Billing is complete already.
class UpiPaymentDialog : public DialogRoute {
    Q_OBJECT
public:
    UpiPaymentDialog(state::ProviderContainer &container, const QString &billNumber, const QString &upiId,
                     const QString &payeeName, Bill bill, double amount, RestaurantSettings settings,
                     QWidget *parent = nullptr);
};

// Shows the UPI dialog over the window of `from` and returns at once.
void showUpiPaymentDialog(QWidget *from, state::ProviderContainer &container, const QString &billNumber,
                          const QString &upiId, const QString &payeeName, const Bill &bill, double amount,
                          const RestaurantSettings &settings);

}  // namespace features::cashier
