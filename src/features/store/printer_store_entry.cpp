/*
 * Decides where "Buy a Printer" leads. The country of the stored settings picks between the sales
 * chat and the shop page, and the chat also needs a number from the environment.
 */
#include "features/store/printer_store_entry.h"

#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_link.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/widgets/snack_bar.h"

namespace features::store {

QString makerSalesNumber() { return qEnvironmentVariable("ZERBANO_SALES_WHATSAPP").trimmed(); }

bool ordersPrinterByChat(const QString &country) {
    // Compares the country of the region that the lookup returns, not the text passed in.
    return RegionConfig::fromCountry(country).country == QLatin1String("AE");
}

void openPrinterStore(QWidget *from, state::ProviderContainer &container) {
    QString country;
    // Without stored settings the country stays empty, and the region lookup decides what that
    // means.
    if (const auto &settings = container.read(settingsProvider)) country = settings->country;
    if (ordersPrinterByChat(country)) {
        const QString number = makerSalesNumber();
        // The number is trimmed, so one made of blanks counts as unset.
        if (number.isEmpty()) {
            // No number to chat with, and none is made up: the owner learns why nothing opens.
            showSnackBar(from, SnackBarMessage{.text = kPrinterChatNotSetUp});
            return;
        }
        async::fireAndForget(
            whatsapp::openWhatsApp(from, number, kPrinterChatText, &RegionConfig::fromCountry(country)),
            QStringLiteral("Store"));
        return;
    }
    if (Navigator *navigator = rootNavigator()) navigator->push(QStringLiteral("/settings/printer-store"));
}

}  // namespace features::store
