/*
 * Builds the counter card once and afterwards updates it in place. A click goes through run() into
 * a BillingCountersModel flow, the flow reports back through the Ui callbacks, and a rebuild makes
 * refresh() copy settings and model state into the widgets. The banner, the warning, the spinner
 * and the device section exist only while needed: a null pointer means "not there", and the show
 * functions create what is missing. Lists of chips and claim lines grow and shrink at the end, so
 * the widgets that stay keep their place.
 */
#include "features/settings/billing_counters_card.h"

#include "core/billing/series_labels.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/billing_counters_model.h"
#include "features/settings/counter_dialogs.h"
#include "features/settings/counter_services.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace features::settings {

namespace {
// The host has no parent yet and belongs to the layout the caller adds it to. An empty list gives
// an empty row that can be filled later through its FlowLayout.
QWidget *chipRow(const std::vector<Chip *> &chips) {
    auto *host = new QWidget;
    auto *flow = new FlowLayout(host, 8, 8);
    for (Chip *chip : chips) flow->addWidget(chip);
    return host;
}

// Checking a chip in code does not emit clicked, so refresh() can set the selection without
// starting a flow.
Chip *choiceChip(const QString &label, const QString &name, bool selected, bool enabled) {
    auto *chip = new Chip(label);
    chip->setObjectName(name);
    chip->setChecked(selected);
    chip->setEnabled(enabled);
    return chip;
}

// The label is named after the box plus ".text"; callers find it by that name to change the text
// later, so the two must stay in step.
AppCard *warningBox(const QString &text, const QString &name) {
    auto *box = new AppCard(nullptr, 12);
    box->setObjectName(name);
    QColor tint = AppColors::warning();
    tint.setAlpha(24);
    box->setColors(AppColors::warning(), tint);
    QLabel *label = styledLabel(text, AppTypography::bodySmall());
    label->setObjectName(name + QStringLiteral(".text"));
    label->setWordWrap(true);
    label->setProperty("tone", QStringLiteral("warning"));
    box->layout()->addWidget(label);
    return box;
}
}  // namespace

BillingCountersCard::BillingCountersCard(bool owner, state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent), owner_(owner) {
    setObjectName(QStringLiteral("billingCounters"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new AppCard;
    outer->addWidget(card);
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(10);
    column->addWidget(styledLabel(owner_ ? QStringLiteral("Billing Counters") : QStringLiteral("Billing Counter"),
                                  AppTypography::headingSmall()));
    help_ = helpText(QString());
    column->addWidget(help_);
    if (owner_) buildOwnerRows(column);
    deviceSlot_ = new QVBoxLayout;
    deviceSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(deviceSlot_);

    // A running flow can keep the model alive after this card is destroyed, so the callbacks hold
    // a QPointer, which turns null then, instead of a plain this.
    QPointer<BillingCountersCard> self(this);
    BillingCountersModel::Ui ui;
    ui.shown = [self] { return !self.isNull(); };
    ui.changed = [self] {
        if (self) self->watcher_->rebuild();
    };
    ui.toast = [self](QString text, bool success) {
        if (self) showToast(self, text, success);
    };
    ui.confirm = [self](DialogText text) { return askCounterQuestion(self, std::move(text)); };
    ui.warnStaleFleet = [self](StaleFleetText text) { return askStaleFleet(self, std::move(text)); };
    // The model has to be owned by a shared_ptr, because its flows call shared_from_this().
    model_ = std::make_shared<BillingCountersModel>(watcher_->container(), std::move(ui));
    // Claims are loaded only when counters are on. This comes after model_ is set, since the flow
    // reads it and its changed callback leads to a refresh that uses it too.
    if (watcher_->read(settingsProvider)->billingCounters >= 2) run([this] { return model_->loadClaims(); });
    // The first rebuild comes last: refresh() uses the help label, the owner rows, the device slot
    // and the model without checking that they exist.
    watcher_->rebuild();
}

BillingCountersCard::~BillingCountersCard() = default;

void BillingCountersCard::run(std::function<QCoro::Task<>()> flow) {
    // The model keeps itself alive and checks that this card is still shown after each wait.
    widgets::start(this, QStringLiteral("Settings"), [model = model_, flow = std::move(flow)]() -> QCoro::Task<> {
        auto running = flow();
        co_await std::move(running);
    });
}

namespace {
// Takes the pointer by reference so that the member itself becomes null, which is how the show
// functions know to build the widget again. It is also called with pointers that are already null,
// for example on each refresh without a banner.
template <typename W>
void drop(W *&widget) {
    dropWidget(widget);
    widget = nullptr;
}
}  // namespace

void BillingCountersCard::buildOwnerRows(QVBoxLayout *column) {
    for (int i = 0; i <= 8; ++i) {
        // There is no chip for 1, because a single counter counts as off. Index 0 gives 0, index 1
        // gives 2 and index 8 gives 9; refresh() relies on the same mapping.
        const int64_t n = i == 0 ? 0 : int64_t(i) + 1;
        Chip *chip = choiceChip(i == 0 ? QStringLiteral("Off") : QString::number(n),
                                QStringLiteral("billingCounters.count.%1").arg(n), false, true);
        connect(chip, &QPushButton::clicked, this, [this, n] {
            watcher_->rebuild();  // the chips show the stored count until it changes
            run([this, n] { return model_->setCounters(n); });
        });
        countChips_.push_back(chip);
    }
    column->addWidget(chipRow(countChips_));
    // An empty layout holds the banner's place between the chips and the divider, so the banner
    // can come and go without disturbing the order.
    bannerSlot_ = new QVBoxLayout;
    bannerSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bannerSlot_);
    divider_ = dividerLine();
    column->addWidget(divider_);
}

void BillingCountersCard::refresh() {
    const auto &settings = watcher_->watch(settingsProvider);
    watcher_->watch(deviceCounterProvider);
    const int64_t count = settings->billingCounters;
    // A stored count of 1 is treated like 0: "Off" is checked, and the owner sees neither banner
    // nor device section.
    const bool on = count >= 2;

    // The owner rows were never built in this case, so divider_ and bannerSlot_ are null and this
    // branch must return before they are used.
    if (!owner_) {
        help_->setText(
            QStringLiteral("This shop bills on %1 counters. Each one issues its own bill numbers, opens its own shift "
                           "and counts its own drawer, so this device has to be set to the counter it is standing at.")
                .arg(count));
        showDeviceSection(count);
        return;
    }
    help_->setText(
        QStringLiteral("Off = one shared bill series, one shift, one drawer — how this shop bills today. Switch it on "
                       "and each counter issues its own bill numbers (%1 on Counter 2), opens its own shift and "
                       "counts its own cash. End of Day still totals every counter into one close.")
            .arg(exampleCounterBillNumber(*settings)));
    const bool busy = model_->countersBusy();
    for (std::size_t i = 0; i < countChips_.size(); ++i) {
        // Past index 0 a chip stands for its index plus one: with 4 counters stored, the chip at
        // index 3 is checked. The check follows the stored count, not the last click.
        countChips_[i]->setChecked(i == 0 ? !on : on && count == int64_t(i) + 1);
        countChips_[i]->setEnabled(!busy);
    }
    showBanner(count, busy);
    divider_->setVisible(on);
    if (on) {
        showDeviceSection(count);
    } else if (device_.box) {
        drop(device_.box);
        // The warning, chips, spinner and claim labels were children of the box and go with it.
        // Without this reset the next showDeviceSection() would use pointers to widgets that no
        // longer exist.
        device_ = {};
    }
}

void BillingCountersCard::showBanner(int64_t count, bool busy) {
    if (!model_->showsNotSyncedBanner()) {
        // bannerText_ and retry_ go with the banner but keep their old values. They are used only
        // further down, after a new banner has set them again.
        drop(banner_);
        return;
    }
    if (!banner_) {
        banner_ = warningBox(QString(), QStringLiteral("billingCounters.banner"));
        bannerText_ = banner_->findChild<QLabel *>(QStringLiteral("billingCounters.banner.text"));
        retry_ = AppButton::outlined(QStringLiteral("Retry"), [this] { run([this] { return model_->republish(); }); });
        retry_->setObjectName(QStringLiteral("billingCounters.retry"));
        banner_->layout()->addWidget(retry_);
        bannerSlot_->addWidget(banner_);
    }
    // Set on each pass, not just at creation, because the count can change while the banner stays
    // up.
    bannerText_->setText(
        QStringLiteral("Saved on this device only. Your other tills have not been told the shop bills on %1 "
                       "counters, so they are still billing the old way — and two of them can print the same bill "
                       "number. Put this device online and tap Retry.")
            .arg(count));
    retry_->setEnabled(!busy);
}

void BillingCountersCard::buildDeviceSection() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(styledLabel(QStringLiteral("This device is"), AppTypography::label()));
    // Each slot is an empty layout that fixes a position in the column, so a warning, spinner or
    // claim line added later lands in the right place.
    const auto slot = [column] {
        auto *layout = new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        column->addLayout(layout);
        return layout;
    };
    device_.box = box;
    device_.warningSlot = slot();
    QWidget *chips = chipRow({});
    // The cast holds because chipRow() installs a FlowLayout on the host it returns.
    device_.chips = static_cast<FlowLayout *>(chips->layout());
    column->addWidget(chips);
    device_.spinnerSlot = slot();
    column->addWidget(helpText(QStringLiteral("Remembered on THIS device only — it is never sent to the other tills, "
                                              "and it survives a logout, a restore and a reinstall.")));
    device_.claims = slot();
    device_.claims->setSpacing(10);
    deviceSlot_->addWidget(box);
}

// Brings the section in line with the count, the claims and this device's counter. It may run on
// any rebuild, so each step first compares with what is already there.
void BillingCountersCard::showDeviceSection(int64_t count) {
    if (!device_.box) buildDeviceSection();
    const QString current = watcher_->watch(deviceCounterProvider).current();

    const auto warning = deviceCounterWarning(current, count, model_->claimsLoaded(), model_->claims());
    if (!warning) {
        drop(device_.warning);
    } else {
        if (!device_.warning) {
            device_.warning = warningBox(QString(), QStringLiteral("billingCounters.warning"));
            device_.warningText = device_.warning->findChild<QLabel *>(QStringLiteral("billingCounters.warning.text"));
            device_.warningSlot->addWidget(device_.warning);
        }
        device_.warningText->setText(*warning);
    }

    // A chip per counter: only those the count adds or takes away are made or dropped.
    const std::size_t shown = std::size_t(std::clamp<int64_t>(count, 0, 9));
    // Chips leave from the back, so position i always stands for counter i + 1. Going from 4 to 3
    // removes counter 4 and leaves the others untouched.
    while (device_.counterChips.size() > shown) {
        drop(device_.counterChips.back());
        device_.counterChips.pop_back();
    }
    while (device_.counterChips.size() < shown) {
        // Worked out before the chip is added: with three chips present the new one gets id "4".
        // The handler keeps its own copy.
        const QString id = QString::number(device_.counterChips.size() + 1);
        Chip *chip = choiceChip(QString(), QStringLiteral("billingCounters.counter.%1").arg(id), false, true);
        connect(chip, &QPushButton::clicked, this, [this, id] {
            // The click may already have changed the chip's look; this puts the check back on the
            // current counter until the assignment has gone through.
            watcher_->rebuild();
            run([this, id] { return model_->assign(id); });
        });
        device_.chips->addWidget(chip);
        device_.counterChips.push_back(chip);
    }
    for (std::size_t i = 0; i < shown; ++i) {
        const QString id = QString::number(i + 1);
        Chip *chip = device_.counterChips[i];
        // Labels are renewed on each pass because the holder named in them changes with the
        // claims.
        chip->setLabel(counterChipLabel(id, model_->claims(), model_->deviceId()));
        chip->setChecked(id == current);
        chip->setEnabled(!model_->assigning());
    }

    if (!model_->assigning()) {
        drop(device_.spinner);
    } else if (!device_.spinner) {
        device_.spinner = new Spinner(20);
        device_.spinner->setObjectName(QStringLiteral("billingCounters.assigning"));
        device_.spinnerSlot->addWidget(device_.spinner);
    }

    const QStringList lines = claimLines(model_->claims(), model_->deviceId());
    // Labels are matched to lines by position only. When three lines become two, the last label
    // goes and the other two get new text below.
    while (device_.claimLabels.size() > std::size_t(lines.size())) {
        drop(device_.claimLabels.back());
        device_.claimLabels.pop_back();
    }
    while (device_.claimLabels.size() < std::size_t(lines.size())) {
        QLabel *line = styledLabel(QString(), AppTypography::bodySmall());
        line->setObjectName(QStringLiteral("billingCounters.claim.%1").arg(device_.claimLabels.size()));
        line->setProperty("tone", QStringLiteral("muted"));
        device_.claims->addWidget(line);
        device_.claimLabels.push_back(line);
    }
    for (int i = 0; i < lines.size(); ++i) device_.claimLabels[std::size_t(i)]->setText(lines[i]);
}

}  // namespace features::settings
