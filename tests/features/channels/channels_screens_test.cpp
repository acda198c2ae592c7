#include "features/channels/channel_settings_screen.h"
#include "features/channels/charge_dialog.h"
#include "features/channels/channels_providers.h"
#include "features/channels/object_names.h"
#include "features/channels/online_channels_screen.h"
#include "features/channels/partner_charges_editor.h"
#include "features/channels/received_dialog.h"
#include "features/channels/settlement_screen.h"
#include "features/settings/page_fixture.h"

#include "core/region/region_config.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "features/settings/widgets/settings_toggle_row.h"
#include "models/settings_rules.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace features::channels;
namespace names = features::channels::names;

namespace {

class ChannelsScreensTest : public settings_test::PageFixture {
protected:
    RestaurantSettings record(QString country = "IN") {
        RestaurantSettings r{.restaurantName = "Spice"};
        r.country = std::move(country);
        return r;
    }
    QStringList labelsOf(const QString &name) { return {find<QLabel>(name) ? find<QLabel>(name)->text() : QString()}; }
    void type(const QString &field, const QString &text) {
        auto *edit = find<AppTextField>(field)->field();
        edit->selectAll();
        edit->del();
        edit->insert(text);
        settle();
    }
};

TEST_F(ChannelsScreensTest, switchingPartnersWritesTheirOrderAndTheFooterFollows) {
    start(record());
    show(new OnlineChannelsScreen(*container_));
    EXPECT_EQ(find<QLabel>(names::kChannelsFooter)->text(), "No partner is on yet, so the cashier sees no channel picker.");
    click(names::kPartnerSwitch + "noon");
    click(names::kPartnerSwitch + "talabat");
    EXPECT_EQ(settings()->enabledChannels, (QStringList{"noon", "talabat"}));
    EXPECT_EQ(find<QLabel>(names::kChannelsFooter)->text(), "2 on: Noon, Talabat.");
    click(names::kPartnerSwitch + "noon");
    EXPECT_EQ(find<QLabel>(names::kChannelsFooter)->text(), "1 on: Talabat.");
    EXPECT_EQ(stored()->enabledChannels, (QStringList{"talabat"}));
}

TEST_F(ChannelsScreensTest, theVatCardShowsOnlyWithOneUndividedTaxAndStoresTheMode) {
    start(record("IN"));
    auto *india = show(new ChannelSettingsScreen("talabat", *container_));
    EXPECT_EQ(find<QRadioButton>(names::kVatMode + "0"), nullptr);
    delete india;

    start(record("AE"));
    show(new ChannelSettingsScreen("talabat", *container_));
    ASSERT_NE(find<QRadioButton>(names::kVatMode + "0"), nullptr);
    EXPECT_TRUE(find<QRadioButton>(names::kVatMode + "0")->isChecked());
    EXPECT_EQ(find<QRadioButton>(names::kVatMode + "1")->text(), "Prices include VAT");
    click(names::kVatMode + "1");
    EXPECT_EQ(settings()->channelVatMode, (QStringList{"talabat:1"}));
    EXPECT_TRUE(find<QRadioButton>(names::kVatMode + "1")->isChecked());
    EXPECT_TRUE(vatInclusiveFor(*settings(), QString("talabat")));
    click(names::kVatMode + "0");
    EXPECT_TRUE(settings()->channelVatMode.isEmpty());
}

TEST_F(ChannelsScreensTest, theEditorStoresOnSwitchOnSaveAndOnClose) {
    RestaurantSettings r = record();
    r.channelCommission = {"noon:12.5"};
    start(r);
    bool saved = false;
    auto *editor = show(new PartnerChargesEditor({"talabat", "noon"}, [&] { saved = true; }, *container_));
    type(names::kRateField, "20");
    // The field refuses a third digit before the point and a third decimal.
    auto *rate = find<AppTextField>(names::kRateField)->field();
    rate->insert("0");
    EXPECT_EQ(rate->text(), "20");
    click(names::kEditorChip + "noon");
    settle();
    EXPECT_EQ(commissionFor(*settings(), "talabat"), 20);
    EXPECT_EQ(settings()->channelCommission, (QStringList{"noon:12.5", "talabat:20.0"}));
    EXPECT_EQ(editor->channel(), "noon");
    EXPECT_EQ(rate->text(), "12.5");
    EXPECT_FALSE(saved);

    type(names::kRateField, "");
    click(names::kEditorSave);
    EXPECT_TRUE(saved);
    EXPECT_EQ(commissionFor(*settings(), "noon"), 0);

    // A close without SAVE stores what is shown.
    RestaurantSettings charged = *settings();
    charged.channelCharges = {ChannelCharge{"talabat", "Ads", ChargeBasis::percentOfGross, 5}.encode(),
                              ChannelCharge{"talabat", "Fee", ChargeBasis::flatPerWeek, 30}.encode()};
    ASSERT_TRUE(testing_support::runTask(notifier().setChannelCharges("talabat", ChannelCharge::decodeAll(charged.channelCharges))));
    auto *again = show(new PartnerChargesEditor({"talabat"}, [] {}, *container_));
    EXPECT_EQ(again->charges().size(), 2u);
    click(names::kRemoveCharge + "0");
    delete again;
    settle();
    const std::vector<ChannelCharge> left = chargesFor(*settings(), "talabat");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "Fee");
}

TEST_F(ChannelsScreensTest, settlementWeekMovesBackAndNotPastTheCurrentWeek) {
    start(record());
    show(new SettlementScreen(*container_));
    const QString now = find<QLabel>(names::kWeekId)->text();
    EXPECT_EQ(now, "2026-W11");
    EXPECT_FALSE(find<QAbstractButton>(names::kNextWeek)->isEnabled());
    EXPECT_NE(find<QWidget>(names::kEmptyNote), nullptr);
    click(names::kPreviousWeek);
    EXPECT_EQ(find<QLabel>(names::kWeekId)->text(), "2026-W10");
    EXPECT_TRUE(find<QAbstractButton>(names::kNextWeek)->isEnabled());
    click(names::kNextWeek);
    EXPECT_EQ(find<QLabel>(names::kWeekId)->text(), now);
}

TEST_F(ChannelsScreensTest, aWeekReconciledToThePaisaShowsItsPaiseInIndia) {
    ChannelSettlement row;
    row.channel = "deliveroo";
    row.weekId = "2026-W11";
    row.ordersCount = 12;
    row.grossFils = 480000;
    row.commissionFils = 96000;
    row.expectedPayoutFils = 384000;
    row.actualReceivedFils = 381450;
    start(record(), {settlementWeekRowsProvider.overrideWithValue(std::vector<ChannelSettlement>{row})});
    show(new SettlementScreen(*container_));
    QStringList shown;
    for (QLabel *label : find<QWidget>(names::kSettlementCard + "deliveroo")->findChildren<QLabel *>())
        shown << label->text();
    for (QAbstractButton *button : find<QWidget>(names::kSettlementCard + "deliveroo")->findChildren<QAbstractButton *>())
        shown << button->text();
    const QString all = shown.join('|');
    EXPECT_TRUE(shown.contains("SHORT BY")) << all.toStdString();
    EXPECT_TRUE(shown.contains("₹25.50")) << "the shortfall as it is, not ₹26: " << all.toStdString();
    EXPECT_TRUE(all.contains("₹3,814.50")) << all.toStdString();
    EXPECT_TRUE(shown.contains("₹3,840")) << "a whole amount keeps the region's whole-rupee form";
}

TEST_F(ChannelsScreensTest, onAPhoneTheBasesWrapInsideTheDialogAndTheNoteTakesTwoLines) {
    start(record("AE"));
    window().resize(393, 851);
    auto *page = show(new QWidget);
    OverlayHost::of(page)->push(new ChargeDialog("talabat", std::nullopt, "AED"));
    auto *dialog = find<QWidget>(names::kChargeDialog);
    ASSERT_NE(dialog, nullptr);
    const QList<QAbstractButton *> bases = find<QWidget>(names::kChargeBasis)->findChildren<QAbstractButton *>();
    ASSERT_EQ(bases.size(), 4);
    for (QAbstractButton *chip : bases) {
        const QRect at(chip->mapTo(&window(), QPoint(0, 0)), chip->size());
        EXPECT_TRUE(chip->isVisible() && window().rect().contains(at)) << chip->text().toStdString();
    }
    EXPECT_GT(bases.last()->mapTo(&window(), QPoint(0, 0)).y(), bases.first()->mapTo(&window(), QPoint(0, 0)).y())
        << "the last basis wraps onto a further line";
    bases[1]->click();  // the longest help line
    settle();
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        const QRect at(label->mapTo(&window(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(!label->isVisible() || window().rect().contains(at)) << label->text().toStdString();
    }
    click(names::kChargeCancel);

    ChannelSettlement row;
    row.channel = "talabat";
    row.weekId = "2026-W11";
    row.expectedPayoutFils = 968600;
    std::optional<std::optional<ChannelSettlement>> answer;
    auto asking = [](QWidget *from, ChannelSettlement shown,
                     std::optional<std::optional<ChannelSettlement>> *out) -> QCoro::Task<> {
        *out = co_await ReceivedDialog::ask(from, std::move(shown), "Owner", &RegionConfig::uae());
    };
    QCoro::Task<> task = asking(page, row, &answer);
    auto *note = find<QPlainTextEdit>(names::kReceivedNote);
    ASSERT_NE(note, nullptr);
    auto rightEdge = [this](QWidget *w) { return w->mapTo(&window(), QPoint(w->width(), 0)).x(); };
    EXPECT_EQ(rightEdge(find<AppTextField>(names::kReceivedAmount)), rightEdge(note))
        << "the amount field keeps inside the dialog's content on a phone";
    EXPECT_LE(rightEdge(note), 393 - 16);
    EXPECT_GE(note->viewport()->height(), 2 * QFontMetrics(note->font()).lineSpacing());
    note->setPlainText("  2 orders refunded\nby the aggregator ");
    type(names::kReceivedAmount, "9600.5");
    click(names::kReceivedSave);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->note, "2 orders refunded\nby the aggregator");
    EXPECT_EQ((*answer)->actualReceivedFils, 960050);
    EXPECT_EQ((*answer)->reconciledBy, "Owner");
}

}  // namespace
