#include "features/store/printer_store_entry.h"

#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_link.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"

namespace features::store {

namespace {

const QString kDefaultSalesNumber = QStringLiteral("+971500000000");

}  // namespace

QString makerSalesNumber() {
    const QString number = qEnvironmentVariable("ZERBANO_SALES_WHATSAPP").trimmed();
    return number.isEmpty() ? kDefaultSalesNumber : number;
}

bool ordersPrinterByChat(const QString &country) {
    return RegionConfig::fromCountry(country).country == QLatin1String("AE");
}

void openPrinterStore(QWidget *from, state::ProviderContainer &container) {
    QString country;
    if (const auto &settings = container.read(settingsProvider)) country = settings->country;
    if (ordersPrinterByChat(country)) {
        async::fireAndForget(whatsapp::openWhatsApp(from, makerSalesNumber(), kPrinterChatText), QStringLiteral("Store"));
        return;
    }
    if (Navigator *navigator = rootNavigator()) navigator->push(QStringLiteral("/settings/printer-store"));
}

}  // namespace features::store
