/*
 * Registers four sample screens of the customer pages: the list with rows, the list without any, a
 * search without a match, and one customer's page. In each entry, signIn prepares the fixture
 * restaurant and its data, build creates the widget, and the optional state function changes that
 * widget. The bills and the address book are separate inputs, so an entry can have one without the
 * other.
 */
#include "core/database/repositories/bill_repository.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "features/cashier/order/address_book_provider.h"
#include "features/customers/customer_report_screen.h"
#include "features/settings/region_provider.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

using namespace features::customers;

namespace {

struct SavedOne {
    QString name;
    QString phone;
    // std::nullopt marks a customer saved without an address, like the second entry of
    // addressBook.
    std::optional<QString> address;
};

// No string literals inside the coroutine: GCC 12 trips on them there.
QCoro::Task<> saveCustomers(features::cashier::CustomerRepository customers, std::vector<SavedOne> list) {
    // Each save is awaited before the next one starts, so the customers are written in list order.
    // The coroutine takes its arguments by value, because it may still run after the caller's
    // temporaries are gone.
    for (const SavedOne &one : list) co_await customers.upsert(one.name, one.phone, one.address);
}

std::vector<SavedOne> addressBook() {
    return {{QStringLiteral("Ramesh Kumar"), QStringLiteral("9876543210"), QStringLiteral("12 MG Road, Indiranagar")},
            {QStringLiteral("Priya Shah"), QStringLiteral("9812345678"), std::nullopt},
            {QStringLiteral("Anil \"Andy\" Menon"), QStringLiteral("9900011122"), QStringLiteral("Flat 4B, Palm Court")}};
}

// Copies of fixture bills carrying customers' phones: Ramesh three times (his number written two
// ways), Priya once, and a caller who was never saved twice, so the rows show spend and repeats.
void storeCustomerBills(FixtureRestaurant &r) {
    const struct {
        const char *phone;
        int daysBack;
    } bills[] = {{"9876543210", 0}, {"98765-43210", 2}, {"9876543210", 9}, {"9812345678", 1},
                 {"9000012345", 0}, {"9000012345", 4}};
    int n = 0;
    for (const auto &b : bills) {
        // Takes the fixture's bills in turn as templates and starts over when they run out: with 4
        // of them, the fifth copy (n = 4) uses bill 0 again. The fixture must hold at least one
        // bill, since its size is the divisor.
        Bill bill = r.bills().at(std::size_t(n) % r.bills().size());
        // Two copies of the same template need different ids. The counter moves on here, so the
        // ids run from customer-bill-1 to customer-bill-6.
        bill.id = QStringLiteral("customer-bill-%1").arg(++n);
        // The template may be a cancelled bill, and its copy has to count as a sale.
        bill.isCancelled = false;
        bill.customerPhone = QString::fromLatin1(b.phone);
        bill.dateTime = bill.dateTime.addDays(-b.daysBack);
        r.runToEnd(BillRepository().save(bill));
    }
}

screens::Entry reportEntry(const QString &name, bool saved, std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    // Without `saved` the entry only signs in, which leaves the page without the sample customers.
    // Otherwise the bills are stored first, then the cloud is connected, and the address book is
    // written last.
    e.signIn = [saved](FixtureRestaurant &r) {
        r.signIn(r.ownerSession());
        if (!saved) return;
        storeCustomerBills(r);
        r.connectCloud();
        r.runToEnd(saveCustomers(r.container().read(features::cashier::customerRepositoryProvider), addressBook()));
    };
    e.build = [](screens::Context &c) -> QWidget * { return new CustomerReportScreen(c.restaurant.container()); };
    e.state = std::move(state);
    return e;
}

}  // namespace

void registerCustomersScreens(screens::Registry &registry) {
    registerCustomersPages();
    registry.add(reportEntry(QStringLiteral("customerReport.rows"), true));
    registry.add(reportEntry(QStringLiteral("customerReport.empty"), false));
    registry.add(reportEntry(QStringLiteral("customerReport.noMatch"), true, [](screens::Context &, QWidget *shown) {
        // Setting the text triggers showRows through textChanged. It also works while the rows are
        // still loading, because showRows reads the field again when they arrive.
        if (auto *search = shown->findChild<AppTextField *>(QStringLiteral("customerReport.search")))
            search->setText(QStringLiteral("zzz"));
    }));
    screens::Entry detail;
    detail.name = QStringLiteral("customerReport.detail");
    detail.signIn = [](FixtureRestaurant &r) {
        r.signIn(r.ownerSession());
        // No address book is saved here, since the page gets its contact details from the row
        // passed to it.
        storeCustomerBills(r);
    };
    detail.build = [](screens::Context &c) -> QWidget * {
        // Only the name, phone and address of this row reach the screen. The order count and spend
        // come from the bills stored in signIn, so the 3 and the 0 are not shown.
        return new CustomerDetailScreen(CustomerRow{QStringLiteral("Ramesh Kumar"),
                                                    QStringLiteral("9876543210"),
                                                    QStringLiteral("12 MG Road, Indiranagar"),
                                                    3,
                                                    0,
                                                    {}},
                                        *c.restaurant.container().read(regionProvider));
    };
    registry.add(detail);
}
