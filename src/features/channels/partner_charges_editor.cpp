/*
 * Edits the commission rate and further charges of one channel at a time and stores them through
 * persistWith. The working copy is the text in rate_ and the list in charges_, both belonging to
 * channel_; load fills them from the settings, and edits stay there until something stores them.
 * That happens on save, before a switch to another channel, and in the destructor if save has not
 * completed. saving_ holds off further saves, switches and new charge dialogs while a store is
 * running, because a switch ends by replacing the working copy.
 */
#include "features/channels/partner_charges_editor.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bold_label.h"
#include "core/widgets/chip_wrap.h"
#include "core/widgets/chips.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/channels/channels_model.h"
#include "features/channels/charge_dialog.h"
#include "features/channels/object_names.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "models/order_status.h"
#include "models/settings_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::channels {

namespace {

// Stores one channel's rate and charges: the rate first, then the charges.
QCoro::Task<> persistWith(SettingsNotifier *notifier, QString channel, QString rateText,
                          std::vector<ChannelCharge> charges) {
    // The parameters are held by value, so the coroutine keeps its own text and charges even when
    // the destructor started it and the editor is gone. The second write begins only after the
    // first has finished, and is not reached if the first throws.
    co_await notifier->setChannelCommission(channel, rateOfField(rateText));
    co_await notifier->setChannelCharges(channel, std::move(charges));
}

QLabel *muted(const QString &text, const TextStyle &style = AppTypography::bodySmall()) {
    return wrappedLabel(text, style, QStringLiteral("muted"));
}

}  // namespace

PartnerChargesEditor::PartnerChargesEditor(QStringList channels, std::function<void()> onSaved,
                                           state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), container_(container), notifier_(&container.notifier(settingsProvider)),
      channels_(std::move(channels)), onSaved_(std::move(onSaved)) {
    setObjectName(names::kPartnerCharges);
    // An empty channel list gives an empty id here, which the destructor takes as nothing to
    // store.
    channel_ = channels_.value(0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(styledLabel(QStringLiteral("Partner charges"), AppTypography::headingSmall()));
    column->addWidget(muted(QStringLiteral("What each partner deducts before paying you. Applies to weeks not yet "
                                           "reconciled — a week you have already ticked off keeps the charges it was "
                                           "reconciled against.")));
    // A single channel leaves nothing to choose, so no chips are made; the code that moves the
    // selection therefore tests chips_ first.
    if (channels_.size() >= 2) {
        QStringList labels;
        for (const QString &id : channels_) labels << OrderChannel::label(id);
        chips_ = new widgets::ChipWrap(labels);
        for (int i = 0; i < channels_.size(); ++i) chips_->chip(i)->setObjectName(names::kEditorChip + channels_.at(i));
        // An index outside the list yields an empty id, which switchTo turns down.
        connect(chips_, &widgets::ChipWrap::selected, this, [this](int index) { switchTo(channels_.value(index)); });
        column->addWidget(chips_);
    }

    column->addWidget(styledLabel(QStringLiteral("Commission"), AppTypography::bodyLarge()));
    rate_ = new AppTextField(QString(), QStringLiteral("0"));
    rate_->setObjectName(names::kRateField);
    rate_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(kRatePattern)));
    rate_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    QLabel *suffix = muted(QStringLiteral("% of sales"), AppTypography::bodyMedium());
    suffix->setWordWrap(false);
    rate_->setSuffix(suffix);
    column->addWidget(rate_);
    column->addWidget(muted(QStringLiteral(
        "Frozen onto each order when it is billed, so changing it never rewrites what a past week was owed.")));

    auto *heading = new QHBoxLayout;
    heading->addWidget(styledLabel(QStringLiteral("Other charges"), AppTypography::bodyLarge()), 1);
    AppButton *add = AppButton::outlined(QStringLiteral("Add charge"), [this] { editCharge(std::nullopt); });
    add->setButtonIcon(Icon::icon(Icon::add, AppColors::neonGreen(), 18));
    add->setObjectName(names::kAddCharge);
    heading->addWidget(add);
    column->addLayout(heading);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    column->addLayout(rows_);

    save_ = AppButton::primary(QStringLiteral("SAVE"), [this] { save(); });
    save_->setObjectName(names::kEditorSave);
    save_->setFillWidth();
    column->addWidget(save_);
    // Runs once the rate field, the chips and the rows layout exist, since it writes to all of
    // them.
    load(channel_);
}

// rate_ can still be read here because Qt deletes child widgets in the base class destructor,
// after this body. persisted_ is set only by save, so leaving without saving stores the working
// copy as it stands.
PartnerChargesEditor::~PartnerChargesEditor() {
    if (persisted_ || channel_.isEmpty()) return;
    // Every way out stores the channel shown last; nobody waits for it.
    async::fireAndForget(persistWith(notifier_, channel_, rate_->text(), charges_), QStringLiteral("channels"));
}

// Replaces the working copy without storing it, so a caller that wants to keep the edits must
// store them first, as switchTo does. The settings are read once and not watched, so a change
// elsewhere does not overwrite what is being typed.
void PartnerChargesEditor::load(const QString &channel) {
    channel_ = channel;
    const std::shared_ptr<RestaurantSettings> stored = container_.read(settingsProvider);
    const RestaurantSettings settings = stored ? *stored : RestaurantSettings{};
    rate_->setText(rateFieldText(commissionFor(settings, channel)));
    charges_ = chargesFor(settings, channel);
    if (chips_) chips_->setSelectedIndex(int(channels_.indexOf(channel)));
    showCharges();
}

// Rebuilds all the rows after each change, because the buttons capture their index. With three
// charges, removing index 1 moves the last one from 2 to 1, and a row left standing would then act
// on the wrong entry.
void PartnerChargesEditor::showCharges() {
    clearLayout(rows_);
    if (charges_.empty()) {
        rows_->addWidget(muted(noChargesText(channel_)));
        return;
    }
    const RegionConfig &region = *container_.read(regionProvider);
    for (int i = 0; i < int(charges_.size()); ++i) {
        const ChannelCharge &charge = charges_[size_t(i)];
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = styledLabel(charge.name, AppTypography::bodyLarge());
        setBold(name);
        texts->addWidget(name);
        texts->addWidget(muted(chargeDescription(charge, region)));
        line->addLayout(texts, 1);
        auto *edit = new IconButton(Icon::edit, QStringLiteral("Edit"), [this, i] { editCharge(i); });
        edit->setObjectName(names::kEditCharge + QString::number(i));
        auto *remove = new IconButton(Icon::deleteOutline, QStringLiteral("Remove"), [this, i] {
            // This changes only the working copy; the settings keep the charge until the next
            // store. showCharges follows as the last step because it clears the very row whose
            // button is being handled.
            if (i < int(charges_.size())) charges_.erase(charges_.begin() + i);
            showCharges();
        });
        remove->setObjectName(names::kRemoveCharge + QString::number(i));
        remove->setColour(AppColors::error());
        line->addWidget(edit);
        line->addWidget(remove);
        rows_->addWidget(row);
    }
}

void PartnerChargesEditor::save() {
    if (saving_) return;
    saving_ = true;
    save_->setEnabled(false);
    widgets::start(this, QStringLiteral("channels"), [this]() -> QCoro::Task<> {
        co_await widgets::bound(this, persistWith(notifier_, channel_, rate_->text(), charges_));
        // Set only after both writes have finished, so an editor closed before that still stores
        // its values from the destructor.
        persisted_ = true;
        saving_ = false;
        save_->setEnabled(true);
        // The callback is optional and runs last, when the editor is unlocked and nothing after it
        // touches a member.
        if (onSaved_) onSaved_();
    });
}

void PartnerChargesEditor::switchTo(const QString &channel) {
    // A refused switch puts the chip selection back on channel_, so that the chips keep naming the
    // channel whose rate and charges are on show.
    if (channel == channel_ || saving_ || channel.isEmpty()) {
        if (chips_) chips_->setSelectedIndex(int(channels_.indexOf(channel_)));
        return;
    }
    saving_ = true;
    save_->setEnabled(false);
    widgets::start(this, QStringLiteral("channels"), [this, channel]() -> QCoro::Task<> {
        // The old channel's id, text and charges are passed on before load replaces them. Going
        // from the first channel to the second stores the first, and only then shows the second.
        co_await widgets::bound(this, persistWith(notifier_, channel_, rate_->text(), charges_));
        saving_ = false;
        save_->setEnabled(true);
        load(channel);
    });
}

void PartnerChargesEditor::editCharge(std::optional<int> index) {
    // A store in progress may belong to a switch that is about to load another channel, and a
    // charge added now could end up in that channel's list.
    if (saving_) return;
    std::optional<ChannelCharge> existing;
    // No index means a new charge. The existing one is copied, so the dialog does not depend on an
    // element of charges_ that may move while it is open.
    if (index && *index < int(charges_.size())) existing = charges_[size_t(*index)];
    widgets::start(this, QStringLiteral("channels"), [this, index, existing]() -> QCoro::Task<> {
        const std::optional<ChannelCharge> charge = co_await widgets::bound(
            this, ChargeDialog::ask(this, channel_, existing, container_.read(regionProvider)->currencyCode));
        if (!charge) co_return;
        // The index is checked again because the list may have changed while the dialog was open.
        // If index 2 was being edited and only two charges remain, the answer is appended instead
        // of written past the end.
        if (index && *index < int(charges_.size()))
            charges_[size_t(*index)] = *charge;
        else
            charges_.push_back(*charge);
        showCharges();
    });
}

}  // namespace features::channels
