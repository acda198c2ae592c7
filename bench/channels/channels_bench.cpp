// The owner's pages over 200,000 stored bills (one a minute; every seventh a partner bill, every
// fifth with one of 20,000 customer phones): a week's expected settlement rows, the customer
// report's rows, and the members merge of 5,000 cards with 3,000 members' details.
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "features/channels/settlement_figures.h"
#include "features/customers/customer_report_model.h"
#include "features/loyalty/members_model.h"
#include "models/bill.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace features;

namespace {

constexpr int kBills = 200'000;
// The time of bill 0. At one bill a minute, the 200,000 bills reach almost 139 days past it.
const int64_t kFirstMillis = 1'700'000'000'000LL;
const QStringList kMethods = {"Cash", "Card", "UPI", "Split", "Pending", "Voucher", "TalabatSettlement"};
const QStringList kPartners = {"TalabatSettlement", "NoonSettlement", "CareemSettlement", "DeliverooSettlement"};

// Derives all fields from the index, so the same bill comes out on each run without a random
// source.
Bill storedBill(int i) {
    Bill b;
    b.id = QStringLiteral("B%1").arg(i);
    b.billNumber = QStringLiteral("W%1").arg(i);
    b.dateTime = DateTime::fromMillisecondsSinceEpoch(kFirstMillis + int64_t(i) * 60'000);
    b.orderType = i % 3 == 0 ? "Parcel" : "Dining";
    // Bill 6 takes partner 6 / 7 = 0, bill 13 partner 1, bill 20 partner 2, bill 27 partner 3, and
    // bill 34 is back at partner 0. The other bills go through the ordinary methods by i % 6.
    b.paymentMethod = i % 7 == 6 ? kPartners[(i / 7) % kPartners.size()] : kMethods[i % 6];
    b.subtotal = 100 + i % 50;
    b.total = b.subtotal + 5.25;
    b.isCancelled = i % 97 == 0;
    // Partner bills have i = 7k + 6, which is even when k is even, so a rate of their own falls on
    // Talabat and Careem bills. Noon and Deliveroo bills stay without one.
    if (i % 7 == 6 && i % 2 == 0) b.commissionRate = 18;
    // The phone repeats after 20,000 bills: bills 5 and 20,005 both get 9810000005. A phone that
    // occurs is therefore on ten bills, which gives the report something to join.
    if (i % 5 == 0) b.customerPhone = QStringLiteral("98%1").arg(10'000'000 + i % 20'000);
    return b;
}

// Sets rates for three of the four partners, leaving Deliveroo without one, and uses three charge
// bases: a percentage, an amount per order and a flat weekly amount.
RestaurantSettings settings() {
    RestaurantSettings s;
    s.channelCommission = {"talabat:20.0", "noon:15", "careem:12.5"};
    s.channelCharges = {ChannelCharge{"talabat", "Marketing", ChargeBasis::percentOfGross, 5}.encode(),
                        ChannelCharge{"talabat", "Order fee", ChargeBasis::perOrder, 1}.encode(),
                        ChannelCharge{"noon", "Subscription", ChargeBasis::flatPerWeek, 30}.encode()};
    return s;
}

// Owns the filled database for the whole run. The constructor opens it in a temporary folder and
// writes the bills in one call; the destructor closes it.
class StoredBills {
public:
    StoredBills() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        bills.reserve(kBills);
        for (int i = 0; i < kBills; ++i) {
            auto b = std::make_shared<Bill>(storedBill(i));
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
    }
    // The body runs before dir_ is destroyed, so the database is shut down while its folder still
    // exists.
    ~StoredBills() { DatabaseService::shutdown(); }

private:
    QTemporaryDir dir_;
};

// What the settlement screen computes on opening: the week's bills through the date index, then
// the expected rows.
void BM_SettlementWeekExpected(benchmark::State &state) {
    const RestaurantSettings s = settings();
    // Day 80 lies well inside the 139 days of bills, so the chosen week is full: 7 * 1,440 =
    // 10,080 bills.
    const channels::SettlementWeek week =
        channels::settlementWeekOf(DateTime::fromMillisecondsSinceEpoch(kFirstMillis + 80LL * 86'400'000));
    for (auto _ : state) {
        // The date query is part of the timed work, together with computing the rows from its
        // result.
        const BillRepository::Bills bills = BillRepository().getByDateRange(week.start, week.end);
        benchmark::DoNotOptimize(channels::expectedSettlements(bills, s, week));
    }
    state.SetLabel("one week of 200,000 bills");
}
// The first call after the box opened (its indexes cold), then the warm calls.
BENCHMARK(BM_SettlementWeekExpected)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Name("BM_SettlementWeekExpected/cold");
// Registered after the cold run because benchmarks run in the order of registration. Five
// repetitions, reported one by one as well as in summary, show how much the warm times vary.
BENCHMARK(BM_SettlementWeekExpected)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(false);

// The customer report's load without the cloud's part: every stored bill walked and joined.
void BM_CustomerReportRows(benchmark::State &state) {
    // Reading the stored values is inside the loop, so the time covers the walk over the box as
    // well as the join by phone.
    for (auto _ : state)
        benchmark::DoNotOptimize(customers::customerRows({}, DatabaseService::billsBox().values(), RegionConfig::india()));
    state.SetLabel("200,000 bills, 20,000 phones");
}
// A single iteration keeps this first pass as a figure of its own instead of averaging it with the
// later ones.
BENCHMARK(BM_CustomerReportRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Name("BM_CustomerReportRows/cold");
BENCHMARK(BM_CustomerReportRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(false);

// Merges two lists that overlap in part. The details use even numbers from 0 to 5,998 and the
// cards all numbers from 0 to 4,999, so 2,500 phones are in both, 2,500 have a card alone and 500
// have details alone.
void BM_MembersMerge(benchmark::State &state) {
    loyalty::CardMap cards;
    const DateTime now = DateTime::fromMillisecondsSinceEpoch(kFirstMillis);
    for (int i = 0; i < 5'000; ++i) {
        const QString key = QStringLiteral("9198%1").arg(10'000'000 + i);
        // Stamps run from 0 to 12, and each card is ten minutes older than the one before it, so
        // the last is almost 35 days old.
        cards[key] = loyalty::LoyaltyCard{key, i % 13, 12, now.addSeconds(-int64_t(i) * 600)};
    }
    std::vector<loyalty::LoyaltyCustomer> details;
    for (int i = 0; i < 3'000; ++i)
        details.push_back({QStringLiteral("9198%1").arg(10'000'000 + i * 2), QStringLiteral("Member %1").arg(i),
                           QStringLiteral("1990-07-15"), QString()});
    // Both inputs are built before the loop and reused, so the merge is timed without the cost of
    // making 8,000 phone strings.
    for (auto _ : state) benchmark::DoNotOptimize(loyalty::mergeMembers(details, cards, 2, RegionConfig::india()));
    state.SetLabel("5,000 cards, 3,000 details");
}
BENCHMARK(BM_MembersMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Name("BM_MembersMerge/cold");
BENCHMARK(BM_MembersMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace

int main(int argc, char **argv) {
    // The zone comes first, since the start and end of days and weeks depend on it.
    setenv("TZ", "Asia/Dubai", 1);
    tzset();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Built once, ahead of all benchmarks and outside their timing. Being declared after the
    // application, it is closed before the application goes away.
    StoredBills bills;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
