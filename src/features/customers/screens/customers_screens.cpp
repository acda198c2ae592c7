#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "features/cashier/customers/customer_repository.h"
#include "features/customers/customer_report_screen.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

using namespace features::customers;

namespace {

struct SavedOne {
    QString name;
    QString phone;
    std::optional<QString> address;
};

// No string literals inside the coroutine: GCC 12 trips on them there.
QCoro::Task<> saveCustomers(std::vector<SavedOne> list) {
    const features::cashier::CustomerRepository customers;
    for (const SavedOne &one : list) co_await customers.upsert(one.name, one.phone, one.address);
}

std::vector<SavedOne> addressBook() {
    return {{QStringLiteral("Ramesh Kumar"), QStringLiteral("9876543210"), QStringLiteral("12 MG Road, Indiranagar")},
            {QStringLiteral("Priya Shah"), QStringLiteral("9812345678"), std::nullopt},
            {QStringLiteral("Anil \"Andy\" Menon"), QStringLiteral("9900011122"), QStringLiteral("Flat 4B, Palm Court")}};
}

screens::Entry reportEntry(const QString &name, bool saved, std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = [saved](FixtureRestaurant &r) {
        r.signIn(r.ownerSession());
        if (!saved) return;
        r.connectCloud();
        r.runToEnd(saveCustomers(addressBook()));
    };
    e.build = [](screens::Context &) -> QWidget * { return new CustomerReportScreen; };
    e.state = std::move(state);
    return e;
}

}  // namespace

void registerCustomersScreens(screens::Registry &registry) {
    registerCustomersPages();
    registry.add(reportEntry(QStringLiteral("customerReport.rows"), true));
    registry.add(reportEntry(QStringLiteral("customerReport.empty"), false));
    registry.add(reportEntry(QStringLiteral("customerReport.noMatch"), true, [](screens::Context &, QWidget *shown) {
        if (auto *search = shown->findChild<AppTextField *>(QStringLiteral("customerReport.search")))
            search->setText(QStringLiteral("zzz"));
    }));
    screens::Entry detail;
    detail.name = QStringLiteral("customerReport.detail");
    detail.build = [](screens::Context &c) -> QWidget * {
        // The phone of a stored fixture bill when one has a phone, so the history shows.
        QString phone = QStringLiteral("9876543210");
        for (const Bill &bill : c.restaurant.bills())
            if (bill.customerPhone && !bill.customerPhone->trimmed().isEmpty()) phone = *bill.customerPhone;
        return new CustomerDetailScreen(
            CustomerRow{QStringLiteral("Ramesh Kumar"), phone, QStringLiteral("12 MG Road, Indiranagar"), 3, 0, {}});
    };
    registry.add(detail);
}
