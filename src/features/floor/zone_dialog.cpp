/*
 * Runs the dialog that adds a zone, or edits or deletes an existing one, depending on whether its
 * context holds a zone. The charge is a typed number plus a switch for percentage or flat amount,
 * and flipping the switch changes only the hint and help texts. Save and delete write through the
 * zone service in coroutines and hold the busy flag meanwhile. On success they close the dialog
 * first and then call the opener's callback, if one is set; after a failed write the dialog stays
 * open.
 */
#include "features/floor/zone_dialog.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/floor/floor_snack.h"
#include "features/floor/manage_tables_model.h"
#include "features/settings/floor_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::floor {

// The base class is initialised first, so its title can still read the parameter `context`. The
// members after `context_` must use `context_` instead, because the parameter has been moved from
// by then.
ZoneDialog::ZoneDialog(state::ProviderContainer &container, Context context, QWidget *parent)
    : DialogRoute(context.existing ? QStringLiteral("Edit Zone") : QStringLiteral("Add Zone"), true, parent),
      container_(&container),
      context_(std::move(context)),
      name_(new AppTextField(QStringLiteral("Zone name"), QStringLiteral("e.g., Main Hall, Garden, VIP"))),
      charge_(new AppTextField(QStringLiteral("Charge"))),
      mode_(new SegmentedSwitch({QStringLiteral("%"), context_.currencySymbol.trimmed()})),
      help_(styledLabel(QString(), AppTypography::bodySmall())) {
    setObjectName(QStringLiteral("zoneDialog"));
    name_->setObjectName(QStringLiteral("zoneDialog.name"));
    name_->setAutofocus(true);
    charge_->setObjectName(QStringLiteral("zoneDialog.charge"));
    charge_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    mode_->setObjectName(QStringLiteral("zoneDialog.mode"));
    for (int i = 0; i < 2; ++i) mode_->segment(i)->setMinimumWidth(44);  // a finger's width each
    help_->setObjectName(QStringLiteral("zoneDialog.help"));
    help_->setWordWrap(true);
    help_->setProperty("tone", QStringLiteral("secondary"));
    if (context_.existing) {
        name_->setText(context_.existing->name);
        charge_->setText(chargeText(context_.existing->charge));
    }
    // Index 0 is percentage and 1 is flat. Only an existing zone with `chargePercent` false starts
    // at 1; a new zone starts at 0.
    mode_->setCurrentIndex(context_.existing && !context_.existing->chargePercent ? 1 : 0);
    // Connected after the first index is set, so the constructor calls updateMode() itself at the
    // end to fill the texts.
    connect(mode_, &SegmentedSwitch::currentChanged, this, [this] { updateMode(); });

    body()->addWidget(name_);
    auto *chargeRow = new QHBoxLayout;
    chargeRow->addWidget(charge_, 1);
    chargeRow->addWidget(mode_, 0, Qt::AlignBottom);
    body()->addLayout(chargeRow);
    body()->addWidget(help_);

    auto *actions = new QHBoxLayout;
    if (context_.existing) {
        delete_ = AppButton::outlined(QStringLiteral("Delete"), [this] { remove(); });
        delete_->setObjectName(QStringLiteral("zoneDialog.delete"));
        delete_->setColor(AppColors::error());
        actions->addWidget(delete_);
    }
    actions->addStretch(1);
    // False tells the opener that nothing was written; a successful save or delete closes with
    // true.
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(false); });
    cancel->setObjectName(QStringLiteral("zoneDialog.cancel"));
    save_ = AppButton::primary(context_.existing ? QStringLiteral("Save") : QStringLiteral("Add"), [this] { save(); });
    save_->setObjectName(QStringLiteral("zoneDialog.save"));
    actions->addWidget(cancel);
    actions->addWidget(save_);
    body()->addLayout(actions);
    updateMode();
}

// The typed charge is left alone: 10 entered as a percentage stays 10 after the switch to flat.
void ZoneDialog::updateMode() {
    const bool percent = mode_->currentIndex() == 0;
    charge_->field()->setPlaceholderText(percent ? QStringLiteral("Charge e.g. 10") : QStringLiteral("Charge e.g. 50"));
    help_->setText(chargeHelp(percent, context_.currencySymbol.trimmed()));
}

// `delete_` is null when adding, hence the test.
void ZoneDialog::setBusy(bool busy) {
    busy_ = busy;
    save_->setLoading(busy);
    if (delete_) delete_->setEnabled(!busy);
}

void ZoneDialog::save() {
    if (busy_) return;
    const QString name = name_->text().trimmed();
    // The name was trimmed first, so one made of spaces counts as empty and nothing is written.
    // The busy flag is not set yet, so there is nothing to undo.
    if (name.isEmpty()) return;
    const double charge = parseCharge(charge_->text());
    const bool percent = mode_->currentIndex() == 0;
    const bool isNew = !context_.existing;
    // A new zone is built from the input, the number of zones the dialog was opened with and the
    // time in milliseconds. An edit starts from the existing zone and hands copyWith() only the
    // three values this dialog can change.
    Zone zone = isNew ? newZone(name, charge, percent, context_.zonesCount, Clock::instance().nowMicros() / 1000)
                      : context_.existing->copyWith({.name = name, .charge = charge, .chargePercent = percent});
    setBusy(true);
    widgets::start(this, QStringLiteral("Tables"), [this, zone, isNew]() -> QCoro::Task<> {
        auto saving = floorWrite(this, container_->read(settings::zoneServiceProvider).save(zone), 5'000);
        const utils::Result<> written = co_await saving;
        // Cleared before the result is looked at, so a failed write leaves a dialog that can be
        // used again.
        setBusy(false);
        if (!written) co_return;
        // Copied out before close(), which may end the dialog and `context_` with it. From there
        // on only local and captured values are used.
        const auto afterCreate = context_.afterCreate;
        close(true);
        if (isNew && afterCreate) afterCreate(zone);
    });
}

// Refuses while the tables list is unavailable or a table still belongs to the zone, and only then
// starts the write.
void ZoneDialog::remove() {
    if (busy_ || !context_.existing) return;
    // The list is fetched at the tap and not when the dialog opened, so tables added since then
    // count. An unset function is treated like a list that has not loaded.
    const std::optional<std::vector<RestaurantTable>> tables =
        context_.tablesNow ? context_.tablesNow() : std::optional<std::vector<RestaurantTable>>();
    // Without the list a zone still in use could be deleted.
    if (!tables) {
        showSnackBarText(this, QStringLiteral("Tables are still loading — try again."), 4'000, true);
        return;
    }
    // With 2 tables in the zone the message is built from 2, and the service is not called.
    const int64_t inUse = tablesInZone(*tables, context_.existing->id);
    if (inUse > 0) {
        showSnackBarText(this, zoneInUseMessage(inUse), 4'000, true);
        return;
    }
    const QString id = context_.existing->id;
    setBusy(true);
    widgets::start(this, QStringLiteral("Tables"), [this, id]() -> QCoro::Task<> {
        auto deleting = floorWrite(this, container_->read(settings::zoneServiceProvider).remove(id), 5'000);
        const utils::Result<> removed = co_await deleting;
        setBusy(false);
        if (!removed) co_return;
        // The callback is taken before close() for the same reason as in save(), and `id` is a
        // copy, so neither depends on the dialog afterwards.
        const auto afterDelete = context_.afterDelete;
        close(true);
        if (afterDelete) afterDelete(id);
    });
}

}  // namespace features::floor
