/*
 * Ties the cart to a partner channel and that partner's order reference. The constructor takes its
 * starting values from onlineOrderStart, after which the choice lives in channel_ and the pending
 * refusal in error_. A chip click goes through choose(), and Enter or SAVE goes through submit().
 * Both use showError(), which stores the refusal and makes the field validate again. The cart is
 * written once onlineOrderError finds nothing to refuse.
 */
#include "features/cashier/tables/online_order_dialog.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/cashier/billing/table_services.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/online_order_model.h"
#include "features/settings/settings_notifier.h"
#include "models/order_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace features::cashier {

namespace {

// The chosen channel's chip carries a check mark, the others an empty ring.
void markChip(Chip *chip, bool selected) {
    chip->setChecked(selected);
    chip->setIcon(selected ? Icon::icon(Icon::check, AppColors::neonGreen(), 18)
                           : Icon::icon(Icon::radioUnchecked, AppColors::textMuted(), 18));
}

}  // namespace

OnlineOrderDialog::OnlineOrderDialog(QStringList channels, state::ProviderContainer &container, int screenWidth)
    : DialogRoute(QStringLiteral("Online order"), true), container_(container), channels_(std::move(channels)) {
    setObjectName(names::kOnlineOrder);
    setTitleIcon(Icon::storefront);
    // The 120 leaves room around the content and the 48 is added back for the route's own width. A
    // 400 wide window gives 280 and 328; from 460 up it stays at 340 and 388.
    const int contentWidth = std::min(340, screenWidth - 120);
    setMaxWidth(contentWidth + 48);

    const OnlineOrderStart start = onlineOrderStart(container_.read(currentOrderProvider), channels_);
    channel_ = start.channel;

    body()->addWidget(captionLabel(QStringLiteral("Delivery channel")));
    auto *chipBox = new QWidget;
    auto *flow = new FlowLayout(chipBox, 8, 8);
    for (const QString &id : channels_) {
        auto *chip = new Chip(OrderChannel::label(id));
        chip->setObjectName(names::onlineChannel(id));
        // An empty channel_ compares unequal to any id, so no chip is marked until there is a
        // choice.
        markChip(chip, channel_ == id);
        connect(chip, &QPushButton::clicked, this, [this, id] { choose(id); });
        flow->addWidget(chip);
        // chips_ must keep the order of channels_, because choose() uses one index for both.
        chips_.push_back(chip);
    }
    body()->addWidget(chipBox);

    body()->addWidget(captionLabel(QStringLiteral("Order ref")));
    reference_ = new AppTextField(QString(), referenceHint(channel_));
    reference_->setObjectName(names::kOnlineOrderRef);
    reference_->field()->setMaxLength(kReferenceMaxLength);
    reference_->setKeyboardType(Qt::ImhPreferUppercase);
    reference_->setText(start.reference);
    // The validator ignores the text it is given and hands back the stored refusal, so an empty
    // field shows no error before the first submit.
    reference_->setValidator([this](const QString &) { return error_.value_or(QString()); });
    // Without a channel the cashier has to pick a chip first, and choose() then moves the focus
    // here.
    reference_->setAutofocus(channel_.has_value());
    // Typing withdraws the last refusal. The check on error_ spares a new validation and placement
    // on keystrokes when nothing is shown.
    connect(reference_, &AppTextField::textChanged, this, [this] {
        if (error_) showError(std::nullopt);
    });
    connect(reference_->field(), &QLineEdit::returnPressed, this, [this] { submit(); });
    body()->addWidget(reference_);

    QLabel *info = styledLabel(
        QStringLiteral("Billed as settlement — the money is counted in sales but never in the cash drawer."),
        AppTypography::bodySmall());
    info->setWordWrap(true);
    info->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(info);

    QHBoxLayout *actions = actionRow({});
    if (start.wasPartnerOrder) {
        AppButton *remove = AppButton::outlined(QStringLiteral("Remove"), [this] {
            container_.notifier(currentOrderProvider).clearOnlineOrder();
            close();
        });
        remove->setObjectName(names::kOnlineOrderRemove);
        remove->setColor(AppColors::error());
        actions->addWidget(remove);
    }
    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kOnlineOrderCancel);
    actions->addWidget(cancel);
    AppButton *save = AppButton::primary(QStringLiteral("SAVE"), [this] { submit(); });
    save->setObjectName(names::kOnlineOrderSave);
    actions->addWidget(save);
    body()->addLayout(actions);
}

// A refusal was judged for the former channel, for example a reference already billed there, so it
// is dropped with the change.
void OnlineOrderDialog::choose(const QString &channel) {
    channel_ = channel;
    for (int i = 0; i < chips_.size(); ++i) {
        markChip(chips_[i], channels_[i] == channel);
    }
    reference_->field()->setPlaceholderText(referenceHint(channel_));
    showError(std::nullopt);
    reference_->field()->setFocus();
}

// error_ has to be set before validate(), since the validator reads it. The surface is placed
// last, when the field already shows its new state.
void OnlineOrderDialog::showError(std::optional<QString> error) {
    error_ = std::move(error);
    reference_->validate();
    placeSurface();
}

void OnlineOrderDialog::submit() {
    const TableServices &services = container_.read(tableServicesProvider);
    // The time is taken at each attempt, so "today" is the day of the press and not the day the
    // dialog opened.
    auto error = onlineOrderError(channel_, reference_->text(), services.billedPartnerOrder, DateTime::now());
    if (error) {
        showError(std::move(error));
        return;
    }
    // channel_ holds a value here because a missing one is refused above. The reference is stored
    // trimmed, the same form that was checked: " 123 " becomes "123".
    container_.notifier(currentOrderProvider).setOnlineOrder(*channel_, reference_->text().trimmed());
    close();
}

void openOnlineOrderDialog(QWidget *from, state::ProviderContainer &container) {
    const QStringList channels = partnerChannels(container.read(settingsProvider)->enabledChannels);
    if (channels.isEmpty() || !from) return;
    OverlayHost *host = OverlayHost::of(from);
    if (!host) return;
    host->push(new OnlineOrderDialog(channels, container, from->window()->width()));
}

}  // namespace features::cashier
