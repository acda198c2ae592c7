#include "features/settings/billing_counters_card.h"

#include "core/billing/series_labels.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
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

namespace features::settings {

namespace {
QWidget *chipRow(const std::vector<Chip *> &chips) {
    auto *host = new QWidget;
    auto *flow = new FlowLayout(host, 8, 8);
    for (Chip *chip : chips) flow->addWidget(chip);
    return host;
}

Chip *choiceChip(const QString &label, const QString &name, bool selected, bool enabled) {
    auto *chip = new Chip(label);
    chip->setObjectName(name);
    chip->setChecked(selected);
    chip->setEnabled(enabled);
    return chip;
}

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
    : QWidget(parent),
      owner_(owner),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {
    setObjectName(QStringLiteral("billingCounters"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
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
    model_ = std::make_shared<BillingCountersModel>(watcher_->container(), std::move(ui));
    if (watcher_->read(settingsProvider)->billingCounters >= 2) run([this] { return model_->loadClaims(); });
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

void BillingCountersCard::refresh() {
    const auto &settings = watcher_->watch(settingsProvider);
    watcher_->watch(deviceCounterProvider);
    const int64_t count = settings->billingCounters;
    const bool on = count >= 2;
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    auto *card = new AppCard;
    content_ = card;
    layout()->addWidget(card);
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(10);

    if (!owner_) {
        column->addWidget(styledLabel(QStringLiteral("Billing Counter"), AppTypography::headingSmall()));
        column->addWidget(helpText(
            QStringLiteral("This shop bills on %1 counters. Each one issues its own bill numbers, opens its own shift "
                           "and counts its own drawer, so this device has to be set to the counter it is standing at.")
                .arg(count)));
        addDeviceSection(column, count);
        return;
    }

    column->addWidget(styledLabel(QStringLiteral("Billing Counters"), AppTypography::headingSmall()));
    column->addWidget(helpText(
        QStringLiteral("Off = one shared bill series, one shift, one drawer — how this shop bills today. Switch it on "
                       "and each counter issues its own bill numbers (%1 on Counter 2), opens its own shift and "
                       "counts its own cash. End of Day still totals every counter into one close.")
            .arg(exampleCounterBillNumber(*settings))));
    std::vector<Chip *> chips;
    const bool busy = model_->countersBusy();
    chips.push_back(choiceChip(QStringLiteral("Off"), QStringLiteral("billingCounters.count.0"), !on, !busy));
    for (int n = 2; n <= 9; ++n)
        chips.push_back(choiceChip(QString::number(n), QStringLiteral("billingCounters.count.%1").arg(n),
                                   on && count == n, !busy));
    for (size_t i = 0; i < chips.size(); ++i) {
        const int64_t n = i == 0 ? 0 : int64_t(i) + 1;
        connect(chips[i], &QPushButton::clicked, this, [this, n] {
            watcher_->rebuild();  // the chips show the stored count until it changes
            run([this, n] { return model_->setCounters(n); });
        });
    }
    column->addWidget(chipRow(chips));

    if (model_->showsNotSyncedBanner()) {
        AppCard *banner = warningBox(
            QStringLiteral("Saved on this device only. Your other tills have not been told the shop bills on %1 "
                           "counters, so they are still billing the old way — and two of them can print the same bill "
                           "number. Put this device online and tap Retry.")
                .arg(count),
            QStringLiteral("billingCounters.banner"));
        auto *retry = AppButton::outlined(QStringLiteral("Retry"), [this] { run([this] { return model_->republish(); }); });
        retry->setObjectName(QStringLiteral("billingCounters.retry"));
        retry->setEnabled(!busy);
        banner->layout()->addWidget(retry);
        column->addWidget(banner);
    }
    if (on) {
        column->addWidget(dividerLine());
        addDeviceSection(column, count);
    }
}

void BillingCountersCard::addDeviceSection(QVBoxLayout *column, int64_t count) {
    const QString current = watcher_->watch(deviceCounterProvider).current();
    column->addWidget(styledLabel(QStringLiteral("This device is"), AppTypography::label()));
    if (const auto warning = deviceCounterWarning(current, count, model_->claimsLoaded(), model_->claims()))
        column->addWidget(warningBox(*warning, QStringLiteral("billingCounters.warning")));
    std::vector<Chip *> chips;
    for (int n = 1; n <= count && n <= 9; ++n) {
        const QString id = QString::number(n);
        Chip *chip = choiceChip(counterChipLabel(id, model_->claims(), model_->deviceId()),
                                QStringLiteral("billingCounters.counter.%1").arg(n), id == current,
                                !model_->assigning());
        connect(chip, &QPushButton::clicked, this, [this, id] {
            watcher_->rebuild();
            run([this, id] { return model_->assign(id); });
        });
        chips.push_back(chip);
    }
    column->addWidget(chipRow(chips));
    if (model_->assigning()) {
        auto *spinner = new Spinner(20);
        spinner->setObjectName(QStringLiteral("billingCounters.assigning"));
        column->addWidget(spinner);
    }
    column->addWidget(helpText(QStringLiteral("Remembered on THIS device only — it is never sent to the other tills, "
                                              "and it survives a logout, a restore and a reinstall.")));
    const QStringList lines = claimLines(model_->claims(), model_->deviceId());
    for (int i = 0; i < lines.size(); ++i) {
        QLabel *line = styledLabel(lines[i], AppTypography::bodySmall());
        line->setObjectName(QStringLiteral("billingCounters.claim.%1").arg(i));
        line->setProperty("tone", QStringLiteral("muted"));
        column->addWidget(line);
    }
}

}  // namespace features::settings
