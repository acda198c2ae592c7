/*
 * Builds the bill settings page and moves values between its controls and settingsProvider. The
 * constructor creates and wires the widgets, then starts the first rebuild; refresh copies the
 * watched settings, device counter and session into the controls. Prefix and footer go back only
 * through save, while a switch is stored by setSwitch as soon as it is clicked. Both store in a
 * coroutine bound to this widget and report the outcome in a toast.
 */
#include "features/settings/bill_settings_screen.h"

#include "features/help/demo_help_button.h"
#include "core/router/route_session.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/bill_settings_model.h"
#include "features/settings/billing_counters_card.h"
#include "features/settings/counter_services.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/widgets/settings_switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::settings {

BillSettingsScreen::BillSettingsScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent),
      prefix_(new AppTextField(QStringLiteral("Bill Prefix"), QStringLiteral("e.g. ZRB"))),
      footer_(new AppTextField(QStringLiteral("Bill Footer Message"), QStringLiteral("e.g. Thank you! Visit Again"))),
      lastBill_(styledLabel(QString(), AppTypography::billNumber())),
      counters_(new QVBoxLayout) {
    setObjectName(QStringLiteral("billSettings"));
    SettingsPage *page = installPage(this, QStringLiteral("Bill Settings"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("settings"), watcher_->container()));
    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); });
    save_->setObjectName(QStringLiteral("billSettings.save"));
    page->addAction(save_);

    // The fields follow the stored settings until the person types in them.
    prefixShown_ = FollowedText(prefix_);
    footerShown_ = FollowedText(footer_);
    prefix_->setObjectName(QStringLiteral("billSettings.prefix"));
    // textEdited is emitted for the user's input and not for setText, so putting the filtered text
    // back does not call this handler again.
    connect(prefix_->field(), &QLineEdit::textEdited, this, [this](const QString &typed) {
        const QString kept = filterBillPrefix(typed);
        if (kept == typed) return;
        // Moves the cursor back by the number of characters dropped: with "AB1C" and the cursor at
        // 3, one character goes and the cursor lands at 2, between B and C. setText alone would
        // leave it at the end.
        const int cursor = prefix_->field()->cursorPosition() - int(typed.size() - kept.size());
        prefix_->field()->setText(kept);
        // Characters behind the cursor can be dropped too, which could take the difference below
        // 0.
        prefix_->field()->setCursorPosition(std::max(0, cursor));
    });
    footer_->setObjectName(QStringLiteral("billSettings.footer"));
    lastBill_->setObjectName(QStringLiteral("billSettings.lastBill"));

    auto *card = new AppCard;
    // Relies on AppCard having a QVBoxLayout; static_cast does not check it.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(12);
    column->addWidget(prefix_);
    column->addWidget(footer_);
    column->addWidget(lastBill_);
    column->addWidget(dividerLine());
    const SwitchRow quick = switchRow(
        QStringLiteral("Quick Bill (1-tap)"),
        QStringLiteral("Bills in 2 steps — tap items, then one Quick Bill tap saves & prints as Cash (no confirm). Tap "
                       "UPI/Card first to override. Off = the normal payment + confirm flow."),
        QStringLiteral("billSettings.quickBill"));
    quickBill_ = quick.toggle;
    column->addWidget(quick.row);
    column->addWidget(dividerLine());
    const SwitchRow fast = switchRow(
        QStringLiteral("Fast Add (tap = +1, no dial pad)"),
        QStringLiteral("Rush mode: tapping an item card adds 1 straight to the cart — adjust qty on the cart line. Off "
                       "= tap opens the qty dial pad. Search always works both ways: type a name or short code, Enter "
                       "adds the top match."),
        QStringLiteral("billSettings.fastAdd"));
    fastAdd_ = fast.toggle;
    column->addWidget(fast.row);
    // clicked is not emitted by setChecked, so the values that refresh puts into the switches are
    // not stored again.
    connect(quickBill_, &QAbstractButton::clicked, this, [this](bool on) { setSwitch(true, on); });
    connect(fastAdd_, &QAbstractButton::clicked, this, [this](bool on) { setSwitch(false, on); });
    page->column()->addWidget(card);
    // A layout of its own holds the place of the counter card, so refresh can add or replace the
    // card without disturbing the order of the page.
    page->column()->addLayout(counters_);
    page->column()->addStretch(1);
    // Has to come last, because refresh uses the controls created above.
    watcher_->rebuild();
}

void BillSettingsScreen::refresh() {
    const auto &settings = watcher_->watch(settingsProvider);
    watcher_->watch(deviceCounterProvider);  // the active series follows this device's counter
    lastBill_->setText(QStringLiteral("Last Bill: %1").arg(lastBillNumber(*settings)));
    prefixShown_.follow(settings->billPrefix);
    footerShown_.follow(settings->billFooter);
    quickBill_->setChecked(settings->quickBill);
    fastAdd_->setChecked(settings->fastAddCashier);

    std::optional<QString> role;
    // Without a session the role stays empty, for which counterCardFor gives none.
    if (const auto &session = watcher_->watch(routeSessionProvider)) role = session->role;
    const auto kind = int(counterCardFor(role, settings->billingCounters));
    // The card is replaced only when its kind changes, so other changes to the settings leave the
    // present card and what it shows alone. counterKind_ starts at -1, which matches no
    // CounterCardKind, so the first refresh gets past this line even when the kind is none.
    if (kind == counterKind_) return;
    counterKind_ = kind;
    // deleteLater keeps the old card alive until control is back in the event loop, so code of the
    // card that is still on the call stack can finish.
    if (counterCard_) counterCard_->deleteLater();
    counterCard_ = nullptr;
    if (kind == int(CounterCardKind::none)) return;
    counterCard_ = new BillingCountersCard(kind == int(CounterCardKind::owner), watcher_->container());
    counters_->addWidget(counterCard_);
}

void BillSettingsScreen::save() {
    // One save runs at a time. The coroutine below lowers the flag once the result is there,
    // whether the save worked or not.
    if (saving_) return;
    saving_ = true;
    save_->setLoading(true);
    auto &notifier = watcher_->notifier(settingsProvider);
    // The filter leaves lower case alone while typing, so the capitals are made here: "zrb" goes
    // in as "ZRB". Both texts must reach the notifier before its save is called below.
    notifier.updateText(&RestaurantSettings::billPrefix, prefix_->text().trimmed().toUpper());
    notifier.updateText(&RestaurantSettings::billFooter, footer_->text().trimmed());
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        auto storing = watcher_->notifier(settingsProvider).save();
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        saving_ = false;
        save_->setLoading(false);
        // After a success the fields show the stored values, which can differ from the typed ones
        // by trimming and capitals. After a failure they keep what was typed, ready for another
        // try.
        if (saved) {
            const auto &stored = watcher_->read(settingsProvider);
            prefixShown_.show(stored->billPrefix);
            footerShown_.show(stored->billFooter);
        }
        showToast(this, saved ? QStringLiteral("Settings saved") : saved.message(), saved.ok());
    });
}

// quickBill picks the field by pointer to member: true stands for RestaurantSettings::quickBill,
// false for fastAddCashier. The switch itself is not set here; refresh sets it from the settings.
void BillSettingsScreen::setSwitch(bool quickBill, bool on) {
    widgets::start(this, QStringLiteral("Settings"), [this, quickBill, on]() -> QCoro::Task<> {
        auto &notifier = watcher_->notifier(settingsProvider);
        auto storing =
            notifier.setSwitch(quickBill ? &RestaurantSettings::quickBill : &RestaurantSettings::fastAddCashier, on);
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        const QString name = quickBill ? QStringLiteral("Quick Bill") : QStringLiteral("Fast Add");
        showToast(this,
                  saved ? QStringLiteral("%1 %2").arg(name, on ? QStringLiteral("ON") : QStringLiteral("OFF"))
                        : saved.message(),
                  saved.ok());
    });
}

}  // namespace features::settings
