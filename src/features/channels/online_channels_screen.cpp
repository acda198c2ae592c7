/*
 * Shows the delivery partners as rows with a switch and a commission line, and stores each switch
 * as it is clicked. The constructor builds the rows once and keeps their changing widgets in
 * rows_; refresh then only rewrites those from the watched settings. A click does not touch the
 * row itself: it goes through switchPartner to the settings notifier, and the screen follows the
 * settings it watches. Pages opened from here are built on the spot and handed to the navigator
 * with their address.
 */
#include "features/channels/online_channels_screen.h"

#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bold_label.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/channels/channel_settings_screen.h"
#include "features/channels/channels_model.h"
#include "features/channels/object_names.h"
#include "features/channels/settlement_screen.h"
#include "features/help/demo_help_button.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/widgets/settings_switch.h"
#include "models/order_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::channels {

void pushChannelsPage(const QString &address, QWidget *page) {
    // The page arrives already built, so without a navigator to take it over it has to be disposed
    // of here or it would leak.
    if (Navigator *navigator = rootNavigator())
        navigator->pushScreen(address, page);
    else
        page->deleteLater();
}

void switchPartner(QWidget *from, state::ProviderContainer &container, const QString &partner, bool on) {
    const std::shared_ptr<RestaurantSettings> stored = container.read(settingsProvider);
    // The whole new list is worked out from the settings as they stand at the click and captured
    // by value, so the task writes that list even if it runs later. Settings that are not there
    // yet count as defaults.
    const QStringList list = enabledAfter(stored ? *stored : RestaurantSettings{}, partner, on);
    widgets::start(from, QStringLiteral("channels"), [&container, list]() -> QCoro::Task<> {
        co_await container.notifier(settingsProvider).setEnabledChannels(list);
    });
}

OnlineChannelsScreen::OnlineChannelsScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(names::kOnlineChannels);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Online Channels"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("settings"), watcher_->container()));
    QVBoxLayout *column = page->column();
    column->addWidget(settings::helpText(QStringLiteral(
        "Turn a partner on to key its orders at the counter. They bill as a settlement — counted in sales, never in "
        "the cash drawer, because the partner collects from the customer and pays you later.")));

    auto *card = new AppCard(nullptr, 8);
    auto *list = static_cast<QVBoxLayout *>(card->layout());
    list->setSpacing(0);
    for (const QString &partner : OrderChannel::aggregators()) {
        // The layout is still empty for the first partner, so dividers fall between rows and not
        // above the first one.
        if (list->count() > 0) list->addWidget(dividerLine());
        auto *row = new QWidget;
        row->setObjectName(names::kPartnerRow + partner);
        row->setMinimumHeight(56);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *title = styledLabel(OrderChannel::label(partner), AppTypography::bodyLarge());
        QLabel *subtitle = styledLabel(QString(), AppTypography::bodySmall());
        subtitle->setProperty("tone", QStringLiteral("muted"));
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto *toggle = new settings::SettingsSwitch;
        toggle->setObjectName(names::kPartnerSwitch + partner);
        // Listens to clicked rather than toggled: refresh calls setChecked on the same switch, and
        // toggled would turn each such update into another write of the settings.
        connect(toggle, &QAbstractButton::clicked, this, [this, partner](bool on) { switchPartner(this, watcher_->container(), partner, on); });
        line->addWidget(toggle);
        line->addWidget(Icon::label(Icon::chevronRight, AppColors::textSecondary(), 22));
        HandTap::on(row, {.onTap = [this, partner] {
                        pushChannelsPage(QStringLiteral("/settings/online-channels/") + partner,
                                         new ChannelSettingsScreen(partner, watcher_->container()));
                    }});
        list->addWidget(row);
        // Only the widgets that refresh changes are kept, under the partner id that it also looks
        // up in the list of enabled partners.
        rows_[partner] = Row{title, subtitle, toggle};
    }
    column->addWidget(card);

    AppButton *settlements = AppButton::outlined(QStringLiteral("WEEKLY SETTLEMENTS"), [this] {
        pushChannelsPage(QStringLiteral("/settings/online-channels/settlements"),
                         new SettlementScreen(watcher_->container()));
    });
    settlements->setObjectName(names::kWeeklySettlements);
    settlements->setButtonIcon(Icon::icon(Icon::accountBalance, AppColors::neonGreen(), 18));
    settlements->setFillWidth();
    column->addWidget(settlements);
    footer_ = settings::helpText({});
    footer_->setObjectName(names::kChannelsFooter);
    column->addWidget(footer_);
    column->addStretch(1);
    // Comes last because refresh writes to the rows and the footer, which must exist by then.
    watcher_->rebuild();
}

void OnlineChannelsScreen::refresh() {
    // Watched rather than read, so that a change made elsewhere, such as on a partner's own page
    // through switchPartner, reaches this screen too.
    const std::shared_ptr<RestaurantSettings> stored = watcher_->watch(settingsProvider);
    const RestaurantSettings settings = stored ? *stored : RestaurantSettings{};
    const QStringList on = partnersOn(settings);
    for (auto &[partner, row] : rows_) {
        const bool isOn = on.contains(partner);
        setBold(row.title, isOn);
        row.subtitle->setText(commissionSubtitle(settings, partner));
        // Row holds the switch as a plain QWidget, so whatever is stored as toggle must really be
        // a QAbstractButton for this cast to hold. Setting it from the settings makes the stored
        // state, not the last click, decide what is shown.
        static_cast<QAbstractButton *>(row.toggle)->setChecked(isOn);
    }
    footer_->setText(partnersFooter(settings));
}

void registerChannelsPages() {
    // Only the list page is registered by address. The partner and settlement pages are pushed by
    // the handlers above, which pass them the container directly.
    registerScreen(
        QStringLiteral("/settings/online-channels"),
        [](const Location &, state::ProviderContainer &container) { return new OnlineChannelsScreen(container); });
}

}  // namespace features::channels
