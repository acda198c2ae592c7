// Two tills on one engine, wired as the application wires them: a pay-later bill saved on till 2
// reaches till 1's Pending count and its open Pending sheet within a second.
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/cashier_screen_providers.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "two_tills_world.h"

#include <QLabel>

namespace {

class PendingBillsLiveTest : public TwoTillsWorld {
protected:
    // openTill has to come first, because it makes the container that keep listens on. The counts
    // stay listened to for the whole test, as they would under an open counter screen.
    PendingBillsLiveTest() {
        openTill(QStringLiteral("cashier"));
        keep(features::cashier::topBarCountsProvider);
        settle();
    }
};

TEST_F(PendingBillsLiveTest, APayLaterBillFromTillTwoShowsInTillOnesPendingCountAndSheet) {
    auto *sheet = new features::cashier::PendingBillsSheet(*container);
    sheet->resize(1366, 700);
    sheet->QWidget::show();
    // The text may sit inside a longer label. isVisibleTo(sheet) asks whether the label or a
    // parent below the sheet is hidden, so labels on a hidden part don't count.
    auto sheetShows = [sheet](const QString &text) {
        for (QLabel *label : sheet->findChildren<QLabel *>())
            if (label->isVisibleTo(sheet) && label->text().contains(text)) return true;
        return false;
    };
    const auto pendingCount = [&] { return container->read(features::cashier::topBarCountsProvider).pending; };
    ASSERT_EQ(pendingCount(), 0);

    Bill bill;
    bill.id = QStringLiteral("T2-1");
    bill.billNumber = QStringLiteral("ZRBC2000001");
    bill.dateTime = DateTime::now();
    bill.orderType = QStringLiteral("Parcel");
    bill.paymentMethod = QStringLiteral("Pending");
    bill.subtotal = 340;
    bill.total = 340;
    QVariantMap doc = testing_support::billDocument(bill);
    run(other.db.doc(QStringLiteral("restaurants/u1/bills/T2-1")).set(doc));

    // A negative result is taken as "did not happen", so it gets its own check; without it, a
    // timeout would satisfy the one-second limit.
    const int64_t took = msUntil([&] { return pendingCount() == 1 && sheetShows(bill.billNumber); });
    EXPECT_GE(took, 0) << "the pay-later bill never reached till 1's Pending";
    EXPECT_LE(took, 1'000);

    // Settled on till 2, it leaves till 1's Pending as well.
    doc.insert(QStringLiteral("paymentMethod"), QStringLiteral("Cash"));
    // The clock moves on first, so the settled version carries an updatedAt later than the bill's
    // own dateTime.
    clock->advance(1);
    doc.insert(QStringLiteral("updatedAt"), QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::now())));
    // Same document path as before, so this changes the one bill rather than adding a second.
    run(other.db.doc(QStringLiteral("restaurants/u1/bills/T2-1")).set(doc));
    const int64_t gone = msUntil([&] { return pendingCount() == 0 && !sheetShows(bill.billNumber); });
    EXPECT_GE(gone, 0) << "the settled bill stayed in till 1's Pending";
    EXPECT_LE(gone, 1'000);
    // The sheet was built on *container, which the base destructor resets, so it has to go before
    // the fixture does.
    delete sheet;
}

}  // namespace
