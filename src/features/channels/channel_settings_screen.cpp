/*
 * Builds one partner's settings page once, then keeps it in step with the stored settings. The
 * constructor lays out the widgets and connects them, while refresh fills in the switch, the
 * option texts and marks, and the footer. User choices travel the other way: the handlers pass
 * them on to be stored, and what is displayed is read back from the settings, not kept in the
 * page. The tax card is optional, so code that touches it has to check for it first.
 */
#include "features/channels/channel_settings_screen.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bold_label.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/channels/channels_model.h"
#include "features/channels/object_names.h"
#include "features/channels/online_channels_screen.h"
#include "features/channels/partner_charges_editor.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/widgets/settings_toggle_row.h"
#include "models/order_status.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace features::channels {

ChannelSettingsScreen::ChannelSettingsScreen(QString partner, state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), partner_(std::move(partner)) {
    setObjectName(names::kChannelSettings);
    const QString label = OrderChannel::label(partner_);
    settings::SettingsPage *page = settings::installPage(this, label);
    QVBoxLayout *column = page->column();

    auto *takeCard = new AppCard;
    take_ = new settings::SettingsToggleRow(QStringLiteral("Take ") + label + QStringLiteral(" orders"), QString());
    take_->setObjectName(names::kTakeOrders);
    connect(take_, &settings::SettingsToggleRow::switched, this,
            [this](bool on) { switchPartner(this, watcher_->container(), partner_, on); });
    takeCard->layout()->addWidget(take_);
    takeCard->layout()->addWidget(settings::helpText(QStringLiteral(
        "Orders keyed here bill as a settlement: counted in sales, never in the cash drawer, because the partner "
        "collects from the customer and pays you later.")));
    column->addWidget(takeCard);

    // Read once, not watched: whether the tax card exists is settled here for the life of the
    // page, while refresh follows later changes. Default settings stand in when none are loaded.
    const std::shared_ptr<RestaurantSettings> stored = watcher_->read(settingsProvider);
    const RegionConfig &region = region::of(stored ? *stored : RestaurantSettings{});
    // With a split tax the card is never built, so vatCard_ stays null and modes_ stays empty.
    if (!region.splitTax) {
        const QString tax = region.taxName;
        auto *vat = new AppCard;
        vatCard_ = vat;
        auto *inner = static_cast<QVBoxLayout *>(vat->layout());
        QLabel *heading = styledLabel(label + QStringLiteral(" prices & ") + tax, AppTypography::bodyLarge());
        setBold(heading);
        inner->addWidget(heading);
        inner->addWidget(settings::helpText(QStringLiteral("Partner listings are often priced with ") + tax +
                               QStringLiteral(" already inside while the counter menu is not — or the reverse. This "
                                              "decides how a ") +
                               label +
                               QStringLiteral(" order's total is split. Applies to NEW bills only; printed bills keep "
                                              "the mode they were made with.")));
        // The index doubles as the VatMode value and as the position in vatModeTexts: 0 follows
        // the shop, 1 is inclusive, 2 is exclusive. Reordering one of them means reordering all
        // three.
        for (int i = 0; i < 3; ++i) {
            auto *mode = new QRadioButton;
            mode->setObjectName(names::kVatMode + QString::number(i));
            // Qt won't let setChecked(false) clear the checked button of an auto-exclusive group.
            // With this off, refresh can set each button on its own, in any order.
            mode->setAutoExclusive(false);
            mode->setMinimumHeight(44);
            mode->setFont(AppTypography::bodyMedium().font());
            // The mark drawn from the icon set, filled in the accent colour when chosen.
            mode->setStyleSheet(QStringLiteral("QRadioButton { spacing: 0px; } QRadioButton::indicator { width: 0px; height: 0px; border: none; background: transparent; image: none; }"));
            mode->setIconSize(QSize(22, 22));
            const VatMode chosen = static_cast<VatMode>(i);
            connect(mode, &QAbstractButton::clicked, this, [this, chosen] {
                state::ProviderContainer &container = watcher_->container();
                // The coroutine gets its own copy of the partner id and a reference to the
                // container, so its body reads no member of the page. The container itself has to
                // outlive the work.
                const QString partner = partner_;
                widgets::start(this, QStringLiteral("channels"), [&container, partner, chosen]() -> QCoro::Task<> {
                    co_await container.notifier(settingsProvider).setChannelVatMode(partner, inclusiveOf(chosen));
                });
                // A click toggles a non-exclusive button by itself, so clicking the mode already
                // chosen would uncheck it. Refreshing sets the buttons back to what the settings
                // hold.
                refresh();
            });
            inner->addWidget(mode);
            modes_.push_back(mode);
        }
        column->addWidget(vat);
    }

    auto *editorCard = new AppCard(nullptr, 0);
    // Given a list of one, the editor handles just this partner; the callback lets it close the
    // whole page.
    auto *editor = new PartnerChargesEditor(
        {partner_}, [this] { settings::closePage(this); }, watcher_->container());
    editorCard->layout()->addWidget(editor);
    column->addWidget(editorCard);
    // Starts empty because its text depends on the settings; refresh fills it in or hides it.
    footer_ = settings::helpText({});
    footer_->setObjectName(names::kDeductionFooter);
    column->addWidget(footer_);
    column->addStretch(1);
    // Has to stay last: refresh uses take_ and footer_ without a check, and neither has a value
    // until the code above has set it.
    watcher_->rebuild();
}

void ChannelSettingsScreen::refresh() {
    // Watching, unlike the single read in the constructor, ties the page to later changes of the
    // settings.
    const std::shared_ptr<RestaurantSettings> stored = watcher_->watch(settingsProvider);
    const RestaurantSettings settings = stored ? *stored : RestaurantSettings{};
    const bool on = partnersOn(settings).contains(partner_);
    take_->setOn(on);
    take_->setHelp(on ? QStringLiteral("Shows in the cashier channel selector.")
                      : QStringLiteral("Hidden at the counter. Existing bills and charges are kept."));
    if (vatCard_) {
        const QStringList texts = vatModeTexts(settings, region::of(settings).taxName);
        const VatMode chosen = vatModeOf(settings.channelVatMode, partner_);
        for (int i = 0; i < int(modes_.size()); ++i) {
            // QStringList::value answers an empty string for an index out of range, where indexing
            // would be invalid.
            modes_[size_t(i)]->setText(texts.value(i));
            const bool isChosen = static_cast<VatMode>(i) == chosen;
            modes_[size_t(i)]->setChecked(isChosen);
            // The style sheet shrinks the native indicator to nothing, so this icon is the only
            // visible mark and has to change together with the checked state.
            modes_[size_t(i)]->setIcon(Icon::icon(isChosen ? Icon::radioChecked : Icon::radioUnchecked,
                                                  isChosen ? AppColors::neonGreen() : AppColors::textMuted(), 22));
        }
    }
    const QString footer = deductionFooter(settings, partner_);
    footer_->setText(footer);
    // Hidden when there is nothing to deduct, so that no blank line is left under the editor.
    footer_->setVisible(!footer.isEmpty());
}

}  // namespace features::channels
