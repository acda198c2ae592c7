// A till and the owner's phone of one restaurant on zerbano-cloud over loopback, each with its own
// cloud client, providers and settlement screen: a week of partner bills from the till gives the
// week's figures; a received amount entered on the phone shows on the till; entered empty, the
// till's card shows the expected figures again.
#include "support/loopback_world.h"

#include "core/database/repositories/bill_repository.h"
#include "core/region/current/current_region.h"
#include "core/widgets/app_text_field.h"
#include "core/utils/money.h"
#include "features/channels/channels_providers.h"
#include "features/channels/object_names.h"
#include "features/channels/settlement_screen.h"
#include "features/settings/settings_notifier.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace features::channels;
namespace names = features::channels::names;
using server_testing::waitUntil;

namespace {

class SettlementLoopbackTest : public testing_support::LoopbackWorld {
protected:
    // One device: its own providers over its own cloud client, and its settlement screen on the
    // chosen week.
    struct Device {
        std::unique_ptr<state::ProviderContainer> container;
        std::unique_ptr<QWidget> window;
        SettlementScreen *screen = nullptr;
        server_testing::NetDevice *net = nullptr;
    };

    void open(Device &device, server_testing::NetDevice &net) {
        device.net = &net;
        cloud::Firestore::setInstance(net.db);
        device.container = std::make_unique<state::ProviderContainer>();
        device.window = std::make_unique<QWidget>();
        device.window->resize(393, 851);
        device.screen = new SettlementScreen(*device.container, device.window.get());
        device.screen->resize(device.window->size());
        device.window->show();
        device.container->notifier(settlementWeekProvider).setState(DateTime::local(2025, 2, 12, 12));
        cloud::Firestore::setInstance(first.db);
        testing_support::drainEvents();
    }

    ~SettlementLoopbackTest() override {
        for (Device *d : {&till, &phone}) {
            d->window.reset();
            d->container.reset();
        }
    }

    // Runs queued events and deletes what was closed or replaced (old cards and dialogs go with
    // deleteLater), so a search finds only what is shown.
    static void settle() {
        testing_support::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testing_support::drainEvents();
    }
    static const ChannelSettlement *talabatRow(Device &device) {
        for (const ChannelSettlement &row : device.container->read(settlementWeekRowsProvider))
            if (row.channel == QLatin1String("talabat")) return &row;
        return nullptr;
    }
    // The texts of the talabat card as the device shows it.
    static QStringList cardTexts(Device &device) {
        settle();
        QStringList texts;
        auto *card = device.window->findChild<QWidget *>(names::kSettlementCard + QStringLiteral("talabat"));
        if (!card) return texts;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (!label->text().isEmpty()) texts << label->text();
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) texts << button->text();
        return texts;
    }
    static QString moneyText(int64_t fils) { return region::current().moneyWithPaise(money::fromHundredths(fils)); }

    // On the phone: the talabat card's received button, the amount and the note, Save.
    void enterReceived(const QString &amount, const QString &note) {
        cloud::Firestore::setInstance(phone.net->db);
        settle();
        auto *enter = phone.window->findChild<QAbstractButton *>(names::kEnterReceived + QStringLiteral("talabat"));
        ASSERT_NE(enter, nullptr);
        enter->click();
        settle();
        auto *field = phone.window->findChild<AppTextField *>(names::kReceivedAmount);
        ASSERT_NE(field, nullptr);
        field->field()->selectAll();
        field->field()->del();
        field->field()->insert(amount);
        phone.window->findChild<QPlainTextEdit *>(names::kReceivedNote)->setPlainText(note);
        phone.window->findChild<QAbstractButton *>(names::kReceivedSave)->click();
        settle();
        cloud::Firestore::setInstance(first.db);
    }

    testing_support::LocalBoxes boxes;
    Device till;
    Device phone;
};

TEST_F(SettlementLoopbackTest, AReceivedAmountFromThePhoneShowsOnTheTillAndEmptyBringsTheExpectedBack) {
    // Talabat at 20 % with four charges; three talabat bills of one week, one cash bill beside them.
    RestaurantSettings settings{.restaurantName = "Spice"};
    settings.enabledChannels = {"talabat"};
    settings.channelCommission = {"talabat:20.0"};
    for (const ChannelCharge &c : {ChannelCharge{"talabat", "Marketing fee", ChargeBasis::percentOfGross, 5},
                                   ChannelCharge{"talabat", "VAT on commission", ChargeBasis::percentOfCommission, 5},
                                   ChannelCharge{"talabat", "Order fee", ChargeBasis::perOrder, 1},
                                   ChannelCharge{"talabat", "Subscription", ChargeBasis::flatPerWeek, 30}})
        settings.channelCharges.append(c.encode());
    testing_support::runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"), settings));
    int n = 0;
    for (const auto &[method, total] : {std::pair{"TalabatSettlement", 100.0}, {"talabatsettlement ", 50.0},
                                        {"TalabatSettlement", 25.5}, {"Cash", 80.0}}) {
        Bill bill;
        bill.id = QStringLiteral("b%1").arg(++n);
        bill.billNumber = QStringLiteral("W%1").arg(n, 4, 10, QLatin1Char('0'));
        bill.dateTime = DateTime::local(2025, 2, 10 + n, 13, 30);
        bill.total = total;
        bill.paymentMethod = QString::fromLatin1(method);
        bill.commissionRate = 20;
        testing_support::runTask(BillRepository().save(bill));
    }

    open(till, first);
    open(phone, second);
    ASSERT_TRUE(waitUntil([&] { return talabatRow(till) && talabatRow(till)->ordersCount == 3; }));
    const ChannelSettlement expected = *talabatRow(till);
    EXPECT_EQ(expected.weekId, "2025-W07");
    EXPECT_EQ(expected.grossFils, 17550);
    EXPECT_EQ(expected.commissionFils, 3510);
    EXPECT_EQ(expected.chargeBreakdown.sum(), 4354);
    EXPECT_EQ(expected.expectedPayoutFils, 9686);
    const QStringList shown = cardTexts(till);
    for (const QString &text : {QStringLiteral("Gross sales"), moneyText(17550), QStringLiteral("Less Marketing fee"),
                                QStringLiteral("Expected payout"), moneyText(9686),
                                QStringLiteral("Not received yet — tap to enter")})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join('|').toStdString();

    QElapsedTimer took;
    took.start();
    enterReceived(QStringLiteral("96.00"), QStringLiteral("2 orders refunded\nby the aggregator"));
    ASSERT_TRUE(waitUntil([&] { return cardTexts(till).contains(QStringLiteral("Received")); }))
        << cardTexts(till).join('|').toStdString();
    const qint64 tillMs = took.elapsed();
    std::printf("received amount from the phone on the till after %lld ms\n", static_cast<long long>(tillMs));
    const ChannelSettlement &received = *talabatRow(till);
    EXPECT_EQ(received.actualReceivedFils, 9600);
    EXPECT_EQ(received.note, "2 orders refunded\nby the aggregator");
    const QStringList reconciledCard = cardTexts(till);
    EXPECT_TRUE(reconciledCard.contains(QStringLiteral("SHORT BY"))) << reconciledCard.join('|').toStdString();
    EXPECT_TRUE(reconciledCard.contains(moneyText(86)));
    EXPECT_TRUE(reconciledCard.last().endsWith(moneyText(9600))) << "the received amount on its button";

    // Saved empty: the received amount is cleared and the week's expected figures return.
    enterReceived(QString(), QStringLiteral("2 orders refunded"));
    ASSERT_TRUE(waitUntil([&] { return !talabatRow(till)->actualReceivedFils && talabatRow(till)->note; }));
    EXPECT_EQ(talabatRow(till)->expectedPayoutFils, 9686);
    EXPECT_TRUE(waitUntil([&] { return cardTexts(till).contains(QStringLiteral("Not received yet — tap to enter")); }));
    EXPECT_FALSE(cardTexts(till).contains(QStringLiteral("SHORT BY")));
}

}  // namespace
