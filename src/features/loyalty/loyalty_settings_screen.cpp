/*
 * Builds the loyalty settings page around one working copy, draft_, which is filled when the page
 * opens and reaches the stored settings only through save(). The constructor and the add...
 * methods create the widgets for both schemes and tie each control to a field of draft_. A
 * control's handler writes its field and calls refresh(), which redraws texts, tones and
 * visibility from draft_, the stored settings, the cards and the menu. save() checks the draft,
 * stores it, invalidates the card map and closes the page.
 */
#include "features/loyalty/loyalty_settings_screen.h"

#include "core/region/region_config.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chip_wrap.h"
#include "core/widgets/route.h"
#include "core/widgets/stepper.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/loyalty/loyalty_item_picker.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/loyalty/stamp_members_screen.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/widgets/settings_switch.h"
#include "features/settings/widgets/settings_toggle_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace features::loyalty {

namespace {

// Style sheet rules that match on a property are not applied again when the property changes, so
// the label has to be repolished to take on the new tone.
void setTone(QLabel *label, const QString &tone) {
    label->setProperty("tone", tone);
    repolish(label);
}

}  // namespace

LoyaltySettingsScreen::LoyaltySettingsScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(QStringLiteral("loyaltySettings"));
    // Read, not watched: a later change of the stored settings must not overwrite what the user is
    // editing.
    const std::shared_ptr<RestaurantSettings> stored = watcher_->read(settingsProvider);
    // Must come before any control is built, because the steppers take their starting values from
    // draft_.
    draft_ = draftOf(*stored);
    // Remembered so that save() can tell whether the active business changed while the page was
    // open.
    openedBusiness_ = activeBusinessNow();
    // Set before addPoints(), whose chip labels are formatted through region_. The page holds just
    // a pointer, and keeps this region until it closes even if the stored country changes.
    region_ = &RegionConfig::fromCountry(stored->country);

    auto *page = settings::installPage(this, QString());
    title_ = page->titleLabel();
    QVBoxLayout *column = page->column();

    // Labels made with empty text here and below get their words from refresh(), because they
    // depend on the scheme or the amounts.
    intro_ = settings::helpText({});
    column->addWidget(intro_);
    onRow_ = new settings::SettingsToggleRow(QString(), QString());
    onRow_->setObjectName(QStringLiteral("loyaltySettings.on"));
    onRow_->toggle()->setObjectName(QStringLiteral("loyaltySettings.on.switch"));
    connect(onRow_, &settings::SettingsToggleRow::switched, this, [this](bool on) {
        draft_.on = on;
        refresh();
    });
    auto *onCard = new AppCard;
    onCard->layout()->addWidget(onRow_);
    column->addWidget(onCard);

    // Everything that matters only while loyalty is on sits in body_, so refresh() can hide it in
    // one call. The Save button stays outside, otherwise switching loyalty off could not be saved.
    body_ = new QWidget;
    auto *body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    column->addWidget(body_);
    addScheme(body);
    addPoints(body);
    addStamps(body);
    // The caption differs between points and cards, so its label is handed back through
    // expiryLabel_ for refresh() to fill.
    expiryHelp_ = stepper(body, QStringLiteral("expiry"), &expiryLabel_, QString(), kExpiryStepper, &draft_.expiry);
    addReceiptAndCost(body);

    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); });
    save_->setObjectName(QStringLiteral("loyaltySettings.save"));
    column->addWidget(save_);
    column->addStretch(1);
    // Kept last, once every widget exists: refresh() writes through the label, box and card
    // pointers without a null check.
    watcher_->rebuild();
}

// Returns the layout inside the new card, not the card; callers that need the card itself go
// through parentWidget(). The cast is unchecked and relies on AppCard using a QVBoxLayout.
QVBoxLayout *LoyaltySettingsScreen::card(QVBoxLayout *into) {
    auto *made = new AppCard;
    into->addWidget(made);
    auto *inner = static_cast<QVBoxLayout *>(made->layout());
    inner->setSpacing(8);
    return inner;
}

// Ties a stepper to `value`, which both lambdas keep as a bare pointer, so it has to outlive the
// control; the callers pass fields of draft_. The returned help label is empty and left for the
// caller to fill. `label` may be null when the caption is fixed.
QLabel *LoyaltySettingsScreen::stepper(QVBoxLayout *into, const QString &name, QLabel **label, const QString &text,
                                       StepperRange range, int *value) {
    QVBoxLayout *inner = card(into);
    auto *row = new QHBoxLayout;
    QLabel *title = styledLabel(text, AppTypography::bodyLarge());
    if (label) *label = title;
    row->addWidget(title, 1);
    auto *control = new Stepper(range.lower, range.upper, *value);
    control->setStep(range.step);
    control->setObjectName(QStringLiteral("loyaltySettings.") + name);
    connect(control, &Stepper::valueChanged, this, [this, value](int v) {
        *value = v;
        refresh();
    });
    // Carries the field back into the control on each refresh(), since it can change elsewhere:
    // chooseScheme() moves headStart, and two steppers edit that same field.
    chipRefreshers_.push_back([control, value] { control->setValue(*value); });
    row->addWidget(control);
    inner->addLayout(row);
    QLabel *help = settings::helpText({});
    inner->addWidget(help);
    return help;
}

// Offers fixed amounts as chips, where a chip's index is also the index of its amount in `values`.
// The lambdas copy the vector because the parameter is gone by the time a chip is tapped. The
// card's layout is returned so that callers can add help labels under the chips.
QVBoxLayout *LoyaltySettingsScreen::valueChips(QVBoxLayout *into, const QString &name, const QString &text,
                                               std::vector<double> values, double *value) {
    QVBoxLayout *inner = card(into);
    inner->addWidget(styledLabel(text, AppTypography::bodyLarge()));
    QStringList labels;
    for (double v : values) labels << region_->compactMoney(v);
    auto *chips = new widgets::ChipWrap(labels);
    chips->setObjectName(QStringLiteral("loyaltySettings.") + name);
    connect(chips, &widgets::ChipWrap::selected, this, [this, values, value](int index) {
        *value = values[size_t(index)];
        refresh();
    });
    chipRefreshers_.push_back([chips, values, value] {
        // Exact comparison is enough, as a tapped chip writes the very same double. A stored
        // amount that is not offered, such as a rate of 2, gives -1 and stays in the draft until a
        // chip is tapped.
        const auto at = std::find_if(values.begin(), values.end(), [&](double v) { return v == *value; });
        chips->setSelectedIndex(at == values.end() ? -1 : int(at - values.begin()));
    });
    inner->addWidget(chips);
    return inner;
}

// Makes the whole card the tap target. `value` receives the label that refresh() later fills with
// the current choice.
void LoyaltySettingsScreen::pickerTile(QVBoxLayout *into, const QString &name, const QString &text, QLabel **value,
                                       std::function<void()> onTap) {
    QVBoxLayout *inner = card(into);
    // card() returned the layout set on the AppCard, so the layout's parent widget is that card.
    auto *tile = static_cast<AppCard *>(inner->parentWidget());
    tile->setObjectName(QStringLiteral("loyaltySettings.") + name);
    tile->setOnTap(std::move(onTap));
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(styledLabel(text, AppTypography::bodyLarge()));
    *value = settings::helpText({});
    texts->addWidget(*value);
    row->addLayout(texts, 1);
    row->addWidget(Icon::label(Icon::chevronRight, AppColors::textSecondary(), 22));
    inner->addLayout(row);
}

// How customers collect.
void LoyaltySettingsScreen::addScheme(QVBoxLayout *body) {
    QVBoxLayout *scheme = card(body);
    scheme->addWidget(styledLabel(QStringLiteral("How do customers collect?"), AppTypography::bodyLarge()));
    auto *schemes = new widgets::ChipWrap({QStringLiteral("Stamps\nBuy N, get one free"),
                                            QStringLiteral("Points\nEarn on every spend")});
    schemes->setObjectName(QStringLiteral("loyaltySettings.scheme"));
    // Index 1 means points, so the order of the two chip labels above is part of the logic, here
    // and in the refresher below.
    connect(schemes, &widgets::ChipWrap::selected, this, [this](int index) {
        chooseScheme(draft_, index == 1);
        refresh();
    });
    chipRefreshers_.push_back([this, schemes] { schemes->setSelectedIndex(draft_.points ? 1 : 0); });
    scheme->addWidget(schemes);
    schemeWarning_ = settings::helpText({});
    scheme->addWidget(schemeWarning_);
}

// Built whatever the scheme is, as one box that refresh() shows or hides, so switching schemes
// creates no widgets and loses no values of the draft.
void LoyaltySettingsScreen::addPoints(QVBoxLayout *body) {
    pointsBox_ = new QWidget;
    auto *points = new QVBoxLayout(pointsBox_);
    points->setContentsMargins(0, 0, 0, 0);
    points->setSpacing(12);
    QVBoxLayout *money = valueChips(points, QStringLiteral("moneyPerPoint"),
                                    QStringLiteral("Customer earns 1 point for every…"), {0.5, 1, 5, 10, 25},
                                    &draft_.moneyPerPoint);
    moneyHelp_ = settings::helpText({});
    rateWarning_ = settings::helpText({});
    money->addWidget(moneyHelp_);
    money->addWidget(rateWarning_);
    pointsHelp_ = stepper(points, QStringLiteral("pointsNeeded"), nullptr, QStringLiteral("Points for one reward"),
                          kPointsNeededStepper, &draft_.pointsNeeded);
    // Edits draft_.headStart, the field behind the stamps' free head start too; chooseScheme()
    // brings it into the range of the scheme being chosen.
    bonusHelp_ = stepper(points, QStringLiteral("joiningBonus"), nullptr, QStringLiteral("Joining bonus"),
                         kJoiningBonusStepper, &draft_.headStart);
    QVBoxLayout *reward = valueChips(points, QStringLiteral("rewardValue"), QStringLiteral("The reward is worth"),
                                     {5, 10, 15, 20, 25, 50}, &draft_.rewardValue);
    rewardHelp_ = settings::helpText({});
    reward->addWidget(rewardHelp_);
    body->addWidget(pointsBox_);
}

void LoyaltySettingsScreen::addStamps(QVBoxLayout *body) {
    stampsBox_ = new QWidget;
    auto *stamps = new QVBoxLayout(stampsBox_);
    stamps->setContentsMargins(0, 0, 0, 0);
    stamps->setSpacing(12);
    // This help text does not depend on the draft, so it is set once here and its label is not
    // kept in a member.
    stepper(stamps, QStringLiteral("purchases"), nullptr, QStringLiteral("Purchases for one reward"),
            kPurchasesStepper, &draft_.needed)
        ->setText(QStringLiteral("The customer buys this many times, then the next one is free."));
    headStartHelp_ = stepper(stamps, QStringLiteral("headStart"), nullptr, QStringLiteral("Free head start"),
                             kFreeHeadStartStepper, &draft_.headStart);
    pickerTile(stamps, QStringLiteral("earnItems"), QStringLiteral("Earns a stamp"), &earnNames_,
               [this] { pickEarn(); });
    pickerTile(stamps, QStringLiteral("rewardItem"), QStringLiteral("The free reward"), &rewardName_,
               [this] { pickReward(); });
    body->addWidget(stampsBox_);
}

void LoyaltySettingsScreen::addReceiptAndCost(QVBoxLayout *body) {
    QVBoxLayout *qr = card(body);
    auto *qrRow = new settings::SettingsToggleRow(QStringLiteral("Join QR on the bill"), QString());
    qrRow->setObjectName(QStringLiteral("loyaltySettings.receiptQr"));
    qrRow->toggle()->setObjectName(QStringLiteral("loyaltySettings.receiptQr.switch"));
    // Set once, as refresh() does not touch this switch and nothing but the switch changes
    // receiptQr.
    qrRow->setOn(draft_.receiptQr);
    connect(qrRow, &settings::SettingsToggleRow::switched, this, [this](bool on) {
        draft_.receiptQr = on;
        refresh();
    });
    qr->addWidget(qrRow);
    qrHelp_ = settings::helpText({});
    qr->addWidget(qrHelp_);

    QVBoxLayout *cost = card(body);
    cost->parentWidget()->setObjectName(QStringLiteral("loyaltySettings.cost"));
    cost->addWidget(styledLabel(QStringLiteral("WHAT IT COSTS YOU"), AppTypography::bodySmall()));
    costRows_ = settings::helpText({});
    // The rows arrive as one string with line breaks and runs of blanks, which rich text would
    // collapse.
    costRows_->setTextFormat(Qt::PlainText);
    cost->addWidget(costRows_);
    costFooter_ = settings::helpText({});
    cost->addWidget(costFooter_);
    cost->parentWidget()->setProperty("stampsOnly", true);
    // Kept apart from stampsBox_ because the card sits below the expiry and QR cards, so refresh()
    // has to hide it separately for points.
    costCard_ = cost->parentWidget();
}

// Redraws the whole page from draft_, and is called after each change to it. Nothing is updated
// piecemeal, so a new control needs its field in draft_ and its output written here.
void LoyaltySettingsScreen::refresh() {
    // The warnings read the stored settings; the working copy never follows them.
    const std::shared_ptr<RestaurantSettings> stored = watcher_->watch(settingsProvider);
    const CardMap &cards = watcher_->watch(loyaltyCardsProvider);
    const std::vector<MenuItem> &menu = watcher_->watch(menu::menuItemsProvider);
    const bool points = draft_.points;
    title_->setText(points ? QStringLiteral("Points") : QStringLiteral("Stamp Card"));
    intro_->setText(points ? QStringLiteral("The customer earns points on what they spend, and claims money off once "
                                            "they reach the target. The balance is kept against their mobile number "
                                            "and printed on every bill, so there is no app and no plastic card to lose.")
                           : QStringLiteral("Buy a set number of times, get one item free. The count is kept against "
                                            "the customer's mobile number and printed on every bill, so there is no "
                                            "app and no plastic card to lose."));
    onRow_->setTitle(points ? QStringLiteral("Points") : QStringLiteral("Stamp card"));
    onRow_->setOn(draft_.on);
    body_->setVisible(draft_.on);
    pointsBox_->setVisible(points);
    stampsBox_->setVisible(!points);
    costCard_->setVisible(!points);
    // Brings steppers and chips in line with draft_, including changes the user did not make on
    // that control, such as a head start moved by a scheme switch.
    for (const auto &apply : chipRefreshers_) apply();

    // Counts the customers whose card has reached its target, so a card at 10 of 10 or 12 of 10
    // counts and one at 9 does not. The number goes into the scheme warning and turns its tone
    // from muted to warning.
    const int full = int(std::count_if(cards.begin(), cards.end(), [](const auto &entry) {
        return entry.second.count >= entry.second.target;
    }));
    schemeWarning_->setText(schemeSwitchWarning(*stored, draft_, full));
    schemeWarning_->setVisible(!schemeWarning_->text().isEmpty());
    setTone(schemeWarning_, full >= 1 ? QStringLiteral("warning") : QStringLiteral("muted"));

    moneyHelp_->setText(moneyPerPointHelp(draft_, *region_));
    // The text is written even when the rate is unchanged, where it would make no sense; the
    // visibility set next is what keeps it off the page.
    rateWarning_->setText(rateChangeWarning(*stored, draft_, *region_));
    rateWarning_->setVisible(rateChanged(*stored, draft_));
    setTone(rateWarning_, QStringLiteral("warning"));
    pointsHelp_->setText(pointsNeededHelp(draft_, *region_));
    bonusHelp_->setText(joiningBonusHelp(draft_));
    const RewardValueHelp reward = rewardValueHelp(draft_, *region_);
    rewardHelp_->setText(reward.text);
    setTone(rewardHelp_, reward.warning ? QStringLiteral("warning") : QStringLiteral("muted"));
    headStartHelp_->setText(freeHeadStartHelp(draft_));

    const QString names = earnItemNames(draft_, menu);
    // An id that is off the menu still yields "?", so the error text appears only when no name at
    // all comes back.
    earnNames_->setText(names.isEmpty() ? QStringLiteral("Nothing selected — the card can never fill") : names);
    setTone(earnNames_, names.isEmpty() ? QStringLiteral("error") : QStringLiteral("secondary"));
    const auto rewardItem = std::find_if(menu.begin(), menu.end(), [&](const MenuItem &item) {
        return draft_.rewardItemId && item.id == *draft_.rewardItemId;
    });
    rewardName_->setText(rewardItem != menu.end() ? rewardItem->name
                                                  : QStringLiteral("Nothing selected — there is nothing to give"));
    setTone(rewardName_, draft_.rewardItemId ? QStringLiteral("secondary") : QStringLiteral("error"));

    expiryLabel_->setText(points ? QStringLiteral("Points expire after (days)")
                                 : QStringLiteral("Card expires after (days)"));
    expiryHelp_->setText(expiryHelp(draft_));
    qrHelp_->setText(draft_.receiptQr
                         ? QStringLiteral("Customers scan it and sign themselves up — no typing at the counter. "
                                          "Printed only when your cashier has not already taken their number.\nIt does "
                                          "make each bill a little slower to print; switch it off if your printer is "
                                          "struggling.")
                         : QStringLiteral("Off — customers can only join by giving their number to the cashier."));

    // Worked out under points as well, where the card that shows it is hidden.
    const StampCost cost = stampCost(draft_, menu, *region_);
    costRows_->setText(cost.rows);
    costFooter_->setText(cost.footer);
    costFooter_->setVisible(!cost.footer.isEmpty());
    setTone(costFooter_, cost.steep ? QStringLiteral("error") : QStringLiteral("accent"));
    // Repeats the saving state, so that a refresh() in the middle of a save does not make the
    // button look ready again.
    save_->setLoading(saving_);
}

void LoyaltySettingsScreen::pickEarn() {
    widgets::start(this, QStringLiteral("Loyalty"), [this]() -> QCoro::Task<> {
        std::optional<QStringList> picked =
            co_await widgets::bound(this, pickEarnItems(this, watcher_->read(menu::menuItemsProvider), draft_.earnIds));
        // No value means the picker gave no choice, so the draft stays as it was. An empty list is
        // a choice and clears the earning items.
        if (!picked) co_return;
        draft_.earnIds = *picked;
        refresh();
    });
}

void LoyaltySettingsScreen::pickReward() {
    widgets::start(this, QStringLiteral("Loyalty"), [this]() -> QCoro::Task<> {
        // The qualified name is needed: inside the class a plain pickReward would find this method
        // and hide the picker function of the same name.
        std::optional<QString> picked = co_await widgets::bound(
            this, loyalty::pickReward(this, watcher_->read(menu::menuItemsProvider), draft_.rewardItemId));
        if (!picked) co_return;
        draft_.rewardItemId = *picked;
        refresh();
    });
}

// Checks first and stores last: a save already running, a changed business or an incomplete draft
// each end the call before anything is written.
void LoyaltySettingsScreen::save() {
    if (saving_) return;
    if (activeBusinessNow() != openedBusiness_) {
        // Another business is active now: its settings must not receive this page's choices.
        if (Route *route = Route::of(this)) route->close();
        return;
    }
    const std::vector<MenuItem> menu = watcher_->read(menu::menuItemsProvider);
    // The page stays open with the draft untouched, so the user can correct the choice named in
    // the message and save again.
    if (const std::optional<QString> error = loyaltySaveError(draft_, menu)) {
        settings::showSnack(this, *error);
        return;
    }
    // Set before the task starts, so a second tap during the store returns at the top of save()
    // instead of storing twice.
    saving_ = true;
    save_->setLoading(true);
    // The page can be destroyed while the store is awaited. The QPointer then turns null, which is
    // how the code after the wait learns that `this` is gone.
    widgets::start(this, QStringLiteral("Loyalty"), [this, self = QPointer<LoyaltySettingsScreen>(this)]() -> QCoro::Task<> {
        // Taken before the wait, because watcher_ belongs to the page and could not be reached
        // through a destroyed one.
        state::ProviderContainer &container = watcher_->container();
        auto storing = watcher_->notifier(settingsProvider).setLoyalty(choiceOf(draft_));
        const bool stored = (co_await storing).ok();  // the cards restate even when the page closed meanwhile
        // Runs after a failed store as well, and uses only the local reference, so it may stand
        // before the check of `self`.
        container.invalidate(loyaltyCardsProvider);
        // From here on members and widgets are used, so no such line may move above this check.
        if (!self) co_return;
        // A failure frees the button and leaves the page open with its draft, ready for another
        // try.
        if (!stored) {
            saving_ = false;
            save_->setLoading(false);
            settings::showToast(this, QStringLiteral("Save failed"), false);
            co_return;
        }
        saving_ = false;
        save_->setLoading(false);
        settings::showSnack(this, savedMessage(draft_));
        if (Route *route = Route::of(this)) route->close();
    });
}

// The registered function builds a new screen on each call, so every opening starts from a draft
// freshly read from the stored settings. The members page is registered along with it, so one call
// covers both.
void registerLoyaltyPages() {
    registerScreen(QStringLiteral("/settings/loyalty"), [](const Location &, state::ProviderContainer &container) {
        return new LoyaltySettingsScreen(container);
    });
    registerMembersPage();
}

}  // namespace features::loyalty
