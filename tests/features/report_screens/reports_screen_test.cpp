// The Reports and order audit screens headless on the fixture restaurant.
#include "features/report_screens/order_audit_screen.h"
#include "features/report_screens/reports_screen.h"

#include "core/database/repositories/settings_repository.h"
#include "core/pdf/pdf_files.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/router/navigation_item.h"
#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/report_screens/bill_history_list_model.h"
#include "features/report_screens/bill_history_view.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/report_screens_routes.h"
#include "features/report_screens/reports_screen_model.h"
#include "features/report_screens/section_documents.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "support/engine_world.h"
#include "support/loopback_printer.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using namespace features::report_screens;
using features::cashier::OrderEdit;
using testing_support::drainEvents;
namespace rp = features::reports;
using Edits = std::vector<OrderEdit>;

// Holds the fixture restaurant and a window for the screen under test. The member order matters:
// the zone is set before the restaurant is built, and the window, with the screens that use the
// restaurant's container, is destroyed before the restaurant.
class ReportScreensTest : public ::testing::Test {
protected:
    explicit ReportScreensTest(const char *country = "IN") : restaurant(QString::fromLatin1(country)) {}
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    FixtureRestaurant restaurant;
    QMainWindow window;
    int billSyncs = 0;
    // Gives the audit page its edits, an empty list unless a test replaces it. A test must assign
    // it before opening the page.
    std::function<state::Stream<Edits>()> edits = [] { return state::Stream<Edits>::value({}); };

    // Replaces the bill sync and the order edits, so no test depends on a cloud. Pass the result
    // to signIn before a screen is made, since the screen works on the container from its first
    // frame.
    std::vector<state::Override> fakes() {
        features::local_data::BillSyncServices billSync;
        billSync.syncFromCloud = [this](bool) -> QCoro::Task<utils::Result<>> {
            ++billSyncs;
            co_return utils::Result<>();
        };
        // No earlier sync is reported, so the bills count as stale and opening the Reports screen
        // asks for a sync, which billSyncs counts.
        billSync.lastBillSyncAt = [] { return std::optional<DateTime>(); };
        billSync.onSynced = [] {};
        // The edits override calls the function held in `edits` when the provider is built, not
        // here, so the function in place at that moment decides the stream.
        return {features::local_data::billSyncServicesProvider.overrideWithValue(billSync),
                features::cashier::orderEditsProvider.overrideWith(
                    [this](state::Ref &, features::cashier::OrderEditRange) { return edits(); })};
    }
    state::ProviderContainer &container() { return restaurant.container(); }
    // Gives the first match by object name at any depth, hidden or not, and null when there is
    // none. For a name that several sections share, such as the print button, the tests go through
    // findChildren and pick the visible one.
    template <typename W = QWidget>
    W *find(const QString &name) const {
        return window.findChild<W *>(name);
    }
    // The removed-and-cancelled page, over the edits `edits` gives, on a phone.
    OrderAuditScreen *openAudit() {
        restaurant.signIn(restaurant.ownerSession(), fakes());
        // A test may open the page several times, so the screen of the previous round is removed
        // first. On the first round there is none, and deleting null does nothing.
        delete window.takeCentralWidget();
        auto *screen = new OrderAuditScreen(container());
        window.setCentralWidget(screen);
        window.resize(393, 851);
        window.show();
        return screen;
    }
    // The cloud's purchase bills cannot be read.
    ReportsScreen *openWithUnreadablePurchases() {
        std::vector<state::Override> overrides = fakes();
        overrides.push_back(rp::vatPurchasesReaderProvider.overrideWithValue(
            rp::PurchaseBillsDated([](DateTime, DateTime) -> QCoro::Task<std::vector<PurchaseBill>> {
                // The co_return after the throw is not reached, but it makes the lambda a
                // coroutine. The exception is therefore carried by the task and appears where the
                // read is awaited, as a failed read would, instead of at the call.
                throw std::runtime_error("unreachable");
                co_return {};
            })));
        restaurant.signIn(restaurant.ownerSession(), overrides);
        auto *screen = new ReportsScreen(container());
        window.setCentralWidget(screen);
        window.show();
        return screen;
    }
    // Every section of the navigation prints its document on a printer at 127.0.0.1 and says so,
    // and shares it as a PDF.
    void expectEverySectionPrints() {
        testing_support::LoopbackPrinter paper;
        std::vector<state::Override> overrides = fakes();
        // The purchases are read as an empty list, so the sections that need them can build their
        // documents; compare openWithUnreadablePurchases, where they cannot.
        overrides.push_back(rp::vatPurchasesReaderProvider.overrideWithValue(
            rp::PurchaseBillsDated([](DateTime, DateTime) -> QCoro::Task<std::vector<PurchaseBill>> { co_return {}; })));
        restaurant.signIn(restaurant.ownerSession(), overrides);
        auto *screen = new ReportsScreen(container());
        window.setCentralWidget(screen);
        window.resize(1366, 768);
        window.show();
        drainEvents();
        auto *snacks = new SnackBarHost(&window);
        auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
        platform::setShareSheet(sheet);
        // The printer is connected through the app's own notifier before the first section, so the
        // prints below take the normal path to a network printer.
        ASSERT_TRUE(testing_support::runTask(
            container().notifier(printerServiceProvider).connectWifiPrinter(paper.host(), paper.port())));
        // Counter billing is passed as off, so "tillcounter" is not visited; whether "online" is
        // depends on the country and channels of the fixture.
        const auto sections = catsFor(false, onlineRuleHolds(*container().read(settingsProvider)));
        for (const auto &section : sections) {
            screen->selectSection(section.key);
            drainEvents();
            // Takes away the message of the previous section, which could otherwise be read as the
            // answer to this print.
            snacks->clear();
            QAbstractButton *print = nullptr;
            // Several print buttons can carry the same name, one for each section already opened,
            // so only the one on screen is clicked.
            for (auto *b : window.findChildren<QAbstractButton *>(names::kPrint))
                if (b->isVisible()) print = b;
            ASSERT_TRUE(print) << section.key.toStdString();
            // The printer counts over the whole loop, so a finished print is seen as growth past
            // this number.
            const int before = paper.finished();
            QTest::mouseClick(print, Qt::LeftButton);
            // The send's own waits run on the fixture's clock; the message is taken as it shows.
            QString said;
            // Goes on until both the ticket has arrived and the message has been read, in
            // whichever order they come, and gives up after 200 rounds. A failure then shows in
            // the two checks after the loop instead of hanging the test.
            for (int i = 0; i < 200 && (paper.finished() <= before || said.isEmpty()); ++i) {
                drainEvents();
                QThreadPool::globalInstance()->waitForDone();  // a drawn ticket is packed off the interface thread
                drainEvents();
                if (snacks->isShowing()) said = snacks->bar()->textLabel()->text();
                restaurant.clock().advance(50);
            }
            EXPECT_TRUE(said.endsWith(QStringLiteral(" sent to the printer"))) << section.key.toStdString() << " " << said.toStdString();
            EXPECT_GT(paper.finished(), before) << section.key.toStdString();

            // The same document shared as "<slug>_<stamp>.pdf", its title readable in the file.
            const QString title = said.chopped(QStringLiteral(" sent to the printer").size());
            // The title comes from the snack bar's message with its ending cut off. The file name,
            // the subject and the heading in the PDF are all checked against it, so the print and
            // the share must name the document alike.
            QAbstractButton *share = nullptr;
            for (auto *b : window.findChildren<QAbstractButton *>(names::kSharePdf))
                if (b->isVisible()) share = b;
            ASSERT_TRUE(share) << section.key.toStdString();
            const size_t sharedBefore = sheet->shared.size();
            QTest::mouseClick(share, Qt::LeftButton);
            for (int i = 0; i < 50 && sheet->shared.size() == sharedBefore; ++i) drainEvents();
            // Exactly one more file is expected, so a click that shared twice would fail too.
            ASSERT_EQ(sheet->shared.size(), sharedBefore + 1) << section.key.toStdString();
            const auto &file = sheet->shared.back();
            // The stamp is eight digits for the date and four for the time. Only its shape is
            // checked, because the clock has been moved on by the print loop.
            const QRegularExpression name(QRegularExpression::anchoredPattern(pdf::slug(title) + QStringLiteral("_\\d{8}_\\d{4}\\.pdf")));
            EXPECT_TRUE(name.match(QFileInfo(file.path).fileName()).hasMatch()) << file.path.toStdString();
            EXPECT_EQ(file.subject, title + QStringLiteral(" — ") + periodLabel(ReportPeriod::today, std::nullopt));
            // Runs of white space and line breaks become single spaces, so a text that the page
            // wraps can still be found.
            const QString text = testing_support::readPdfFile(file.path).text.simplified();
            EXPECT_TRUE(text.contains(title.toUpper())) << title.toStdString();
            // Every row of the section's document is in the file as text.
            const ReportDoc doc = categoryDoc(section.key, testing_support::runTask(documentFigures(container(), section.key)));
            // The document is built a second time from the same figures, and its labels and values
            // are simplified in the same way as the PDF's text before they are searched for.
            for (const auto &[label, value] : doc.rows)
                for (const QString &part : {label.simplified(), value.simplified()})
                    EXPECT_TRUE(text.contains(part)) << section.key.toStdString() << ": " << part.toStdString();
        }
        // The share sheet is set outside the container and would outlast this fixture, so it is
        // taken back here.
        platform::setShareSheet(nullptr);
    }
    // The default size is wide enough for the sidebar. Signing in comes first because the screen
    // is made on the signed-in container, and the events are drained so the first frame and its
    // fetch are done on return.
    ReportsScreen *openReports(QSize size = {1366, 768}) {
        restaurant.signIn(restaurant.ownerSession(), fakes());
        auto *screen = new ReportsScreen(container());
        window.setCentralWidget(screen);
        window.resize(size);
        window.show();
        drainEvents();
        return screen;
    }
};

TEST_F(ReportScreensTest, WideBodiesGetTheSidebarNarrowOnesTheChipStrip) {
    ReportsScreen *screen = openReports();
    EXPECT_TRUE(screen->sidebarLayout());
    EXPECT_TRUE(find(names::kSidebar)->isVisible());
    // The change falls between 860 and 859 pixels, and the same screen must switch while it is
    // open.
    for (const auto &[width, sidebar] : {std::pair{860, true}, {859, false}, {393, false}}) {
        window.resize(width, 700);
        drainEvents();
        EXPECT_EQ(screen->sidebarLayout(), sidebar) << width;
    }
    // Still one after three resizes: changing the layout does not fetch again.
    EXPECT_EQ(billSyncs, 1) << "the first frame fetches the other devices' bills when stale";
}

TEST_F(ReportScreensTest, EverySectionShowsItsHeadingAndKeepsItsOwnScroll) {
    // The low window makes the summary taller than its view; without something to scroll, the
    // check at the end would compare 0 with 0.
    ReportsScreen *screen = openReports({1366, 500});
    for (const auto &section : catsFor(false, onlineRuleHolds(*container().read(settingsProvider)))) {
        const QString &key = section.key;
        screen->selectSection(key);
        drainEvents();
        auto *scroll = find<QScrollArea>(names::section(key));
        ASSERT_TRUE(scroll) << key.toStdString();
        EXPECT_TRUE(scroll->isVisible()) << key.toStdString();
    }
    screen->selectSection("summary");
    drainEvents();
    auto *summary = find<QScrollArea>(names::section("summary"));
    // The position is read back after setting it, because the bar's maximum depends on how the
    // section was laid out.
    summary->verticalScrollBar()->setValue(summary->verticalScrollBar()->maximum());
    const int kept = summary->verticalScrollBar()->value();
    screen->selectSection("stock");
    drainEvents();
    screen->selectSection("summary");
    drainEvents();
    EXPECT_EQ(summary->verticalScrollBar()->value(), kept);
    // Guards the comparison above: a section that cannot scroll would keep its position trivially.
    EXPECT_GT(kept, 0);
}

TEST_F(ReportScreensTest, ASectionsCardsFadeInWhenItIsShownNotWhenItsFiguresChange) {
    // The switch is static and shared with other tests, one of which turns it off, so the fades
    // are asked for here explicitly.
    Navigator::setAnimationsEnabled(true);
    ReportsScreen *screen = openReports();
    // A card counts as fading while it carries an opacity effect. The effect is expected to be
    // gone once the fade ends, not merely to stand at full opacity.
    auto fading = [&] {
        int n = 0;
        for (auto *w : find<QScrollArea>(names::section("summary"))->findChildren<QWidget *>())
            if (qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect())) ++n;
        return n;
    };
    EXPECT_GE(fading(), 8) << "the summary's metric and order-type cards fade in when first shown";
    // The fade runs on real time, so the test waits 1.2 seconds instead of moving the fixture's
    // clock.
    QTest::qWait(1'200);
    EXPECT_EQ(fading(), 0) << "each card is drawn whole once it has faded in";
    // Makes the bills load again while the same section stays shown, which is the case that must
    // redraw without a fade.
    container().invalidate(rp::reportBillsProvider);
    drainEvents();
    EXPECT_EQ(fading(), 0) << "new figures of the shown section do not fade in again";
    screen->selectSection("stock");
    drainEvents();
    screen->selectSection("summary");
    drainEvents();
    EXPECT_GE(fading(), 8) << "shown again, its cards fade in again";
}

TEST_F(ReportScreensTest, APeriodChipClearsTheScopeAndSetsThePeriod) {
    openReports();
    // A scope is set first, so that the empty filter after the click shows it was cleared and was
    // not simply unset from the start.
    container().notifier(rp::reportShiftProvider).setState(rp::ReportShiftFilter::noShift());
    auto *week = find<QPushButton>(names::period("week"));
    ASSERT_TRUE(week);
    QTest::mouseClick(week, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(container().read(rp::reportPeriodProvider), rp::ReportPeriod::week);
    EXPECT_FALSE(container().read(rp::reportShiftProvider));
}

TEST_F(ReportScreensTest, TheCustomChipPicksARangeWithinSixMonthsAndADismissKeepsThePeriod) {
    openReports();
    // Looked up again on each use, since every opening makes its own dialog. It gives null when
    // the top of the overlay is something else.
    auto picker = [&] { return qobject_cast<DateRangePickerDialog *>(OverlayHost::of(&window)->top()); };
    auto *custom = find<QPushButton>(names::period("custom"));
    container().notifier(rp::reportShiftProvider).setState(rp::ReportShiftFilter::noShift());
    QTest::mouseClick(custom, Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(picker());
    // The fixture's today is 14 Mar 2026: the first day offered is 14 Sep 2025.
    EXPECT_EQ(picker()->selection().limits().earliest, QDate(2025, 9, 14));
    EXPECT_EQ(picker()->selection().limits().latest, QDate(2026, 3, 14));
    // Cancelling leaves the period at today, and the today chip must be checked again although the
    // custom chip was the one clicked.
    QTest::mouseClick(picker()->findChild<AppButton *>("dateRangePicker.cancel"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(container().read(rp::reportPeriodProvider), rp::ReportPeriod::today);
    EXPECT_FALSE(container().read(rp::reportShiftProvider)) << "the chip cleared the scope anyway";
    EXPECT_TRUE(find<QPushButton>(names::period("today"))->isChecked());

    QTest::mouseClick(custom, Qt::LeftButton);
    drainEvents();
    // The first tap starts a range at 5 Mar, the second moves the start back to 1 Mar, and the
    // third closes it. Saving then gives 1 Mar to 5 Mar, with both days as picked.
    picker()->tapDay(QDate(2026, 3, 5));
    picker()->tapDay(QDate(2026, 3, 1));  // before the start: starts again there
    picker()->tapDay(QDate(2026, 3, 5));
    QTest::mouseClick(picker()->findChild<AppButton *>("dateRangePicker.save"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(container().read(rp::reportPeriodProvider), rp::ReportPeriod::custom);
    EXPECT_EQ(container().read(rp::reportDateRangeProvider),
              (rp::DateRange{DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 5)}));
    EXPECT_EQ(custom->text(), QStringLiteral("1 Mar – 5 Mar"));
    QTest::mouseClick(find<QPushButton>(names::period("today")), Qt::LeftButton);
    drainEvents();
    // Choosing another period does not wipe the stored range, so the chip goes on showing the
    // dates instead of "Custom".
    EXPECT_EQ(custom->text(), QStringLiteral("1 Mar – 5 Mar")) << "the chip keeps the range it was given";
}

TEST_F(ReportScreensTest, BillHistoryLoadsMoreAndOpensNothingByItself) {
    ReportsScreen *screen = openReports();
    // The longest preset used here gives the list its best chance of having more than one page of
    // bills.
    container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::sixMonths);
    drainEvents();
    screen->selectSection("bills");
    drainEvents();
    auto *view = find<BillHistoryView>(names::kBillHistory);
    ASSERT_TRUE(view);
    // Converted to a signed type so that std::min below compares it with the page sizes without
    // mixing signs.
    const int64_t bills = int64_t(container().read(rp::reportBillHistoryProvider).size());
    ASSERT_GT(bills, 0);
    EXPECT_EQ(view->model()->rowCount(), std::min<int64_t>(bills, 20));
    auto *more = find<QPushButton>(names::kLoadMore);
    // Which branch runs depends on how many bills the fixture holds. One click adds 50 to the
    // first 20, so 100 bills would show 70 rows and 45 bills would show 45.
    if (bills > 20) {
        ASSERT_TRUE(more->isVisible());
        QTest::mouseClick(more, Qt::LeftButton);
        drainEvents();
        EXPECT_EQ(view->model()->rowCount(), std::min<int64_t>(bills, 70));
    } else {
        EXPECT_FALSE(more->isVisible());
    }
    container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::today);
    drainEvents();
    EXPECT_LE(view->model()->rowCount(), 20) << "another period starts again at 20";
}

TEST_F(ReportScreensTest, CounterBillingOffDropsTheBillingCounterSection) {
    ReportsScreen *screen = openReports();
    // The repository writes the setting without telling the provider, so the settings are reloaded
    // before the screen can follow. The ASSERT below makes sure the change has arrived before the
    // section is selected.
    testing_support::runTask(SettingsRepository().updateBillingCounters(2));
    container().notifier(settingsProvider).reload();
    drainEvents();
    ASSERT_EQ(container().read(settingsProvider)->billingCounters, 2);
    screen->selectSection("tillcounter");
    drainEvents();
    EXPECT_EQ(screen->shownSection(), "tillcounter");
    testing_support::runTask(SettingsRepository().updateBillingCounters(0));
    // The open section has just vanished from the list, so the screen falls back to "summary", its
    // sidebar entry is gone and the "counter" entry gets its other label back.
    container().invalidate(settingsProvider);
    drainEvents();
    EXPECT_EQ(screen->shownSection(), "summary");
    EXPECT_FALSE(find(names::nav("tillcounter")));
    EXPECT_EQ(find<QPushButton>(names::nav("counter"))->text(), "Counter Wise");
}

TEST_F(ReportScreensTest, TheSectionSharesItsDocumentAsAPdfAndAFailedPrintSaysSo) {
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    ReportsScreen *screen = openReports();
    auto *share = find<QAbstractButton>(names::kSharePdf);
    ASSERT_TRUE(share && share->isVisible());
    QTest::mouseClick(share, Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(sheet->shared.size(), 1u);
    // The stamp is the fixture's clock, 14 Mar 2026 at 13:05, so the whole name can be compared.
    EXPECT_EQ(QFileInfo(sheet->shared[0].path).fileName(), QStringLiteral("summary_report_20260314_1305.pdf"));
    EXPECT_EQ(sheet->shared[0].subject, QStringLiteral("Summary Report — Today"));
    QFile file(sheet->shared[0].path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = testing_support::readPdf(file.readAll());
    // The page is as tall as its rows need: 766 × 595.2756 / 1000 is about 455.98 points. Adding
    // or removing a row in the summary document changes this figure.
    EXPECT_NEAR(read.heightPoints, 766 * 595.275590551181 / 1000, 0.01) << "twelve rows, two of them separators";
    const auto data = container().read(rp::reportDataProvider);
    EXPECT_TRUE(read.text.contains(QStringLiteral("Total Orders"))) << read.text.toStdString();
    // Formatted by the same function as on the screen, so the PDF must show the amount in the
    // screen's own wording.
    EXPECT_TRUE(read.text.contains(PriceText::format(data->totalSales))) << read.text.toStdString();
    platform::setShareSheet(nullptr);

    // No printer is set up in the fixture.
    auto *snacks = new SnackBarHost(&window);
    screen->selectSection("stock");
    drainEvents();
    QAbstractButton *print = nullptr;
    // The summary was opened earlier and may still hold its own print button, so the visible one
    // is the stock section's.
    for (auto *b : window.findChildren<QAbstractButton *>(names::kPrint))
        if (b->isVisible()) print = b;
    ASSERT_TRUE(print);
    QTest::mouseClick(print, Qt::LeftButton);
    // The failure is reported after the click has returned, so events are drained until the
    // message shows, for at most 50 rounds.
    for (int i = 0; i < 50 && !snacks->isShowing(); ++i) drainEvents();
    ASSERT_TRUE(snacks->isShowing());
    EXPECT_EQ(snacks->bar()->textLabel()->text(), QStringLiteral("Print failed — check the printer."));
}

TEST_F(ReportScreensTest, FromTheRailBothExportsShareASalesReportFile) {
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    registerReportScreensRoutes();
    // A bare label stands in for the menu, which only has to be a place to leave for the reports.
    registerScreen(QStringLiteral("/menu"), [](const Location &) { return new QLabel(QStringLiteral("Menu")); });
    restaurant.signIn(restaurant.ownerSession(), fakes());
    // Without the transitions the new page is in place as soon as the events are drained, and its
    // buttons can be clicked at once.
    Navigator::setAnimationsEnabled(false);
    auto *navigator = new Navigator(container(), AppForm::desktop);
    window.setCentralWidget(navigator);
    window.resize(1366, 768);
    window.show();
    navigator->go(QStringLiteral("/menu"));
    drainEvents();
    auto *rail = find<NavigationItem>(QStringLiteral("shell.rail.reports"));
    ASSERT_TRUE(rail && rail->isVisible());
    QTest::mouseClick(rail, Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(navigator->location(), QStringLiteral("/reports"));
    // The order fixes the indexes checked below: the CSV is shared first and the PDF second, so
    // the loop waits for one file and then for two.
    for (const QString &button : {names::kExportCsv, names::kExportPdf}) {
        // The underscore is there because `export` is a C++ keyword.
        auto *export_ = find<QAbstractButton>(button);
        ASSERT_TRUE(export_ && export_->isVisible()) << button.toStdString();
        QTest::mouseClick(export_, Qt::LeftButton);
        // The CSV is joined on a worker.
        for (int i = 0; i < 100 && sheet->shared.size() < (button == names::kExportCsv ? 1u : 2u); ++i) {
            // Waiting for the pool lets the worker finish, and draining afterwards delivers its
            // result to the interface thread. Draining alone could use up the rounds before the
            // worker is done.
            QThreadPool::globalInstance()->waitForDone();
            drainEvents();
        }
    }
    ASSERT_EQ(sheet->shared.size(), 2u);
    EXPECT_EQ(QFileInfo(sheet->shared[0].path).fileName(), QStringLiteral("sales_report_20260314_1305.csv"));
    EXPECT_EQ(sheet->shared[0].mimeType, QStringLiteral("text/csv"));
    EXPECT_EQ(QFileInfo(sheet->shared[1].path).fileName(), QStringLiteral("sales_report_20260314_1305.pdf"));
    EXPECT_TRUE(testing_support::readPdfFile(sheet->shared[1].path).text.contains(QStringLiteral("SALES REPORT")));
    // The navigator and its screens go first, then the routes they were made from. The
    // registrations are not tied to the fixture, so they are removed by hand to keep other tests
    // from finding them.
    delete window.takeCentralWidget();
    unregisterScreen(QStringLiteral("/reports"));
    unregisterScreen(QStringLiteral("/order-audit"));
    unregisterScreen(QStringLiteral("/menu"));
    platform::setShareSheet(nullptr);
}

TEST_F(ReportScreensTest, TheTaxSectionKeepsTheOutputWhenThePurchasesCannotBeRead) {
    ReportsScreen *screen = openWithUnreadablePurchases();
    screen->selectSection("vat");
    // The purchases fail through a task, so several rounds are allowed for the error to pass from
    // the reader to the report and on to the labels.
    for (int i = 0; i < 5; ++i) drainEvents();
    auto *warning = find<QLabel>("reports.vat.incomplete");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), QStringLiteral("Input GST could not be loaded — net is incomplete"));
    const auto &vat = container().read(rp::vatReportProvider);
    ASSERT_TRUE(vat.hasValue());
    // A failed purchase read does not make the whole report fail. The output tax comes from the
    // bills, which could be read, and must equal the sales report's total tax.
    EXPECT_DOUBLE_EQ(vat.value().outputVat, container().read(rp::reportDataProvider)->totalTax);
    // With no input tax to subtract, the net shown is the full output, which is why the warning
    // above has to stand beside it.
    EXPECT_EQ(find<QLabel>("reports.vat.net")->text(), PriceText::format(vat.value().outputVat));
}

TEST_F(ReportScreensTest, UnreadablePurchasesSayCouldNotLoadAndTheirDocumentIsNotBuilt) {
    ReportsScreen *screen = openWithUnreadablePurchases();
    auto *snacks = new SnackBarHost(&window);
    screen->selectSection("purchases");
    for (int i = 0; i < 5; ++i) drainEvents();
    ASSERT_TRUE(find<QLabel>("reports.purchases.failed"));
    QAbstractButton *print = nullptr;
    for (auto *b : window.findChildren<QAbstractButton *>(names::kPrint))
        if (b->isVisible()) print = b;
    ASSERT_TRUE(print);
    QTest::mouseClick(print, Qt::LeftButton);
    for (int i = 0; i < 20 && !snacks->isShowing(); ++i) drainEvents();
    ASSERT_TRUE(snacks->isShowing());
    // The wording differs from the message for a failed print, because here the figures are
    // missing and nothing gets as far as the printer.
    EXPECT_EQ(snacks->bar()->textLabel()->text(), QStringLiteral("Could not build the report"));
}

// The same fixture set up for "AE", where the online rule holds without any partner channel being
// enabled, so these tests can open the "online" section directly.
class UaeReportScreensTest : public ReportScreensTest {
protected:
    UaeReportScreensTest() : ReportScreensTest("AE") {}
    // The partner is carried by the payment method, for example "TalabatSettlement". The id
    // doubles as the bill number, so each call needs its own.
    void addPartnerBill(const QString &id, double total, const QString &method) {
        Bill b;
        b.id = id;
        b.billNumber = id;
        b.total = total;
        b.subtotal = total;
        b.paymentMethod = method;
        // Ten minutes before the fixture's present, so the bill lies in the past and still within
        // today, the period the screen opens on.
        b.dateTime = DateTime::now().addSeconds(-600);
        // The save is run to its end before returning, so the bill is stored when the caller opens
        // a section.
        restaurant.runToEnd(BillRepository().save(std::make_shared<Bill>(b)));
    }
};

// Run once for each country, because the tax wording and the list of sections depend on it.
TEST_F(ReportScreensTest, EverySectionPrintsOnALoopbackPrinterAndSharesItsPdf) {
    expectEverySectionPrints();
}

TEST_F(UaeReportScreensTest, EverySectionPrintsOnALoopbackPrinterAndSharesItsPdf) {
    expectEverySectionPrints();
}

TEST_F(UaeReportScreensTest, APartnerOpensItsDetailAndEscapeReturnsToTheOverview) {
    ReportsScreen *screen = openReports();
    // The bills are saved while the screen is already open, so the online section has to pick up
    // sales that were not there at sign-in.
    addPartnerBill("T-1", 120, "TalabatSettlement");
    addPartnerBill("D-1", 80, "DeliverooSettlement");
    screen->selectSection("online");
    drainEvents();
    auto *talabat = find<AppCard>(names::onlinePartner("talabat"));
    ASSERT_TRUE(talabat && talabat->isVisible());
    ASSERT_TRUE(find<AppCard>(names::onlinePartner("deliveroo")));
    QTest::mouseClick(talabat, Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(find(names::kOnlineDetail));
    EXPECT_TRUE(find(names::kOnlineDetail)->isVisible());
    EXPECT_EQ(container().read(rp::onlineReportChannelProvider), QStringLiteral("talabat"));

    // The key goes to the window rather than to the detail, as it would from a keyboard. It must
    // close only the detail: the partner is cleared and the section stays.
    QTest::keyClick(&window, Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(container().read(rp::onlineReportChannelProvider), std::nullopt);
    EXPECT_FALSE(find(names::kOnlineDetail));
    EXPECT_TRUE(find<AppCard>(names::onlinePartner("talabat")));
    EXPECT_EQ(screen->shownSection(), QStringLiteral("online")) << "the Reports screen stays open";

    // Leaving the section drops the open partner: it opens on the overview again.
    QTest::mouseClick(find<AppCard>(names::onlinePartner("deliveroo")), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(find(names::kOnlineDetail));
    // The partner is left open here on purpose, so that only the change of section can be what
    // closes it.
    screen->selectSection("summary");
    drainEvents();
    container().flush();
    screen->selectSection("online");
    drainEvents();
    EXPECT_FALSE(find(names::kOnlineDetail));
}

TEST_F(UaeReportScreensTest, TheCreditBookAndThePartnersPrintAndShare) {
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    ReportsScreen *screen = openReports();
    addPartnerBill("T-1", 120, "TalabatSettlement");
    screen->selectSection("credit");
    drainEvents();
    // The credit section is checked only for being shown; the document shared below is that of the
    // online section.
    ASSERT_TRUE(find(QStringLiteral("reports.credit")));
    EXPECT_TRUE(find(QStringLiteral("reports.credit"))->isVisible());
    screen->selectSection("online");
    drainEvents();
    QAbstractButton *share = nullptr;
    for (auto *b : window.findChildren<QAbstractButton *>(names::kSharePdf))
        if (b->isVisible()) share = b;
    ASSERT_TRUE(share);
    QTest::mouseClick(share, Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_TRUE(QFileInfo(sheet->shared[0].path).fileName().startsWith(QStringLiteral("online_partner_sales_")));
    QFile file(sheet->shared[0].path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = testing_support::readPdf(file.readAll());
    // The number in brackets is the count of Talabat bills, one here.
    EXPECT_TRUE(read.text.contains(QStringLiteral("Talabat (1)"))) << read.text.toStdString();
    EXPECT_TRUE(read.text.contains(QStringLiteral("TOTAL ONLINE SALES"))) << read.text.toStdString();
    platform::setShareSheet(nullptr);
}

// A line of order 12 taken off after its kitchen ticket went, now.
OrderEdit removedLine(const char *id, const char *item) {
    // The action is left at its default, which the audit page counts as a removed line; a
    // cancelled order has to set it, as the next test does.
    OrderEdit edit;
    edit.id = id;
    edit.orderId = "o1";
    edit.orderNumber = "12";
    edit.itemName = item;
    edit.quantity = 1;
    edit.price = 200;
    edit.at = DateTime::now();
    return edit;
}

TEST_F(ReportScreensTest, TheAuditPageShowsEachState) {
    const OrderEdit removed = removedLine("e1", "Paneer Tikka");
    // Copied from the removed line, so both edits belong to order 12 and differ in id, action,
    // quantity and price. The header counts the cancelled edit as one order although its quantity
    // is 2.
    OrderEdit cancelled = removed;
    cancelled.id = "e2";
    cancelled.action = "cancelled";
    cancelled.quantity = 2;
    cancelled.price = 50;
    struct Case {
        const char *name;
        std::function<state::Stream<Edits>()> stream;
        QString expect;
    } cases[] = {
        {"empty", [] { return state::Stream<Edits>::value({}); }, "Nothing removed or cancelled"},
        {"error",
         [] {
             // The error is raised while the page is subscribing, before any value. The stream has
             // nothing more to deliver, so an empty subscription is returned.
             return state::Stream<Edits>([](auto, auto onError) {
                 onError(std::make_exception_ptr(std::runtime_error("offline")));
                 return state::Subscription();
             });
         },
         "Could not load the audit"},
        {"list", [=] { return state::Stream<Edits>::value({removed, cancelled}); },
         QStringLiteral("1 line removed  ·  1 order cancelled")},
    };
    for (auto &c : cases) {
        // Must be set before openAudit, which signs in again with new overrides and makes a new
        // screen that reads this stream.
        edits = c.stream;
        auto *screen = openAudit();
        drainEvents();
        QString shown;
        // The list stays made while a message stands in its place: what shows is what counts.
        if (auto *title = find<QLabel>("orderAudit.message.title"); title && title->isVisibleTo(screen))
            shown = title->text();
        // Read after the message, so the counts win if both labels were visible. For the empty and
        // error cases they must therefore be hidden, or the comparison fails.
        if (auto *counts = find<QLabel>("orderAudit.header.counts"); counts && counts->isVisibleTo(screen))
            shown = counts->text();
        // Collected only for the failure message, which then lists each label with its name and
        // text.
        QStringList texts;
        for (auto *l : screen->findChildren<QLabel *>()) texts << l->objectName() + "=" + l->text();
        EXPECT_EQ(shown, c.expect) << c.name << texts.join(" | ").toStdString();
    }
    // The week chip here is the Reports screen's period too.
    QTest::mouseClick(find<QPushButton>(names::auditPeriod("week")), Qt::LeftButton);
    drainEvents();
    // Both pages work on one period provider, so a choice made here is also the one the Reports
    // screen opens with.
    EXPECT_EQ(container().read(rp::reportPeriodProvider), rp::ReportPeriod::week);
}

TEST_F(ReportScreensTest, TheAuditPageKeepsTheCardsOfEditsThatStayed) {
    const OrderEdit first = removedLine("e1", "Paneer Tikka");
    const OrderEdit second = removedLine("e2", "Masala Chai");
    // An emitter lets the test send several lists to one open page, where the other audit test
    // opens a new page for each state.
    state::StreamEmitter<Edits> live;
    edits = [&live] { return live.stream(); };
    auto *screen = openAudit();
    live.add({first});
    drainEvents();
    // Counts only the rows that would show with the page, since the list keeps its widgets while a
    // message covers it.
    const auto rows = [screen] {
        QList<QWidget *> shown;
        for (auto *row : screen->findChildren<QWidget *>("orderAudit.row"))
            if (row->isVisibleTo(screen)) shown << row;
        return shown;
    };
    ASSERT_EQ(rows().size(), 1);
    QWidget *kept = rows().first();
    // The new edit is put in front of the old one, so the existing card has to move down. Matching
    // by position would give its widget to the other edit.
    live.add({second, first});
    drainEvents();
    ASSERT_EQ(rows().size(), 2);
    EXPECT_TRUE(rows().contains(kept));  // the same card, not a copy drawn again
    EXPECT_EQ(find<QLabel>("orderAudit.header.counts")->text(), QStringLiteral("2 lines removed"));
    // An empty list after a full one must bring the message back, not leave the last cards on the
    // page.
    live.add({});
    drainEvents();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(find<QLabel>("orderAudit.message.title")->isVisibleTo(screen));
}

}  // namespace
