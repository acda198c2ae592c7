#pragma once

#include "core/widgets/widgets_fwd.h"
#include "models/bill.h"
#include "models/restaurant_settings.h"

#include "core/widgets/dialogs.h"

#include <optional>

class RegionConfig;

namespace state {
class ProviderContainer;
}

namespace features::whatsapp {

// Asks the customer's number and sends the bill's text to it. Closes with the typed number
// (trimmed) once it is valid, without an answer on "Cancel".
class WhatsAppBillDialog : public DialogRoute {
    Q_OBJECT
public:
    // `region`: whose dial code a typed number takes.
    WhatsAppBillDialog(const Bill &bill, const RegionConfig &region, QWidget *parent = nullptr);

    static WhatsAppBillDialog *open(QWidget *from, const Bill &bill, const RegionConfig &region);

private:
    void send();
    void showError(const QString &error);

    const RegionConfig &region_;
    QString invalid_;
    AppTextField *phone_;
    QLabel *error_;
};

// Shows the dialog for `bill`; on "SEND" the bill gets the typed number as its customer phone
// (stored and pushed when this device holds the bill, not waited for) and the chat opens with
// the bill's text. Answers the new phone, or none when cancelled.
QCoro::Task<std::optional<QString>> showWhatsAppBillDialog(QWidget *from, Bill bill, RestaurantSettings settings,
                                                           state::ProviderContainer &container);

}  // namespace features::whatsapp
