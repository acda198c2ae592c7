/*
 * Builds the card on which a device picks its billing counter and carries out the choice. The
 * constructor shows the chips at once and then loads the device id and the counter claims, after
 * which refresh adds the holders' names. A tap runs pick, which checks for an open shift, assigns
 * the counter, asks before taking it over, seeds it and invalidates the device's identity; the
 * button below runs the shorter path for counter 1. Both share busy_, so one choice runs at a
 * time.
 */
#include "features/dayclose/counter_pick_gate.h"

#include "core/billing/counter_seed.h"
#include "core/device/counter_identity.h"
#include "core/device/device_info_service.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/log.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icon_heading.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/counter_pick_model.h"
#include "features/dayclose/gate_card.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/screen_message.h"
#include "features/dayclose/shift_gate.h"
#include "features/settings/settings_notifier.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::dayclose {

CounterPickGate::CounterPickGate(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(names::kCounterPick);
    AppCard *card = gateCard(this);
    // The cast is unchecked and relies on gateCard giving its card a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(14);
    column->addWidget(new IconHeading(Icon::pointOfSale, AppColors::neonGreen(), counterPickHeading(),
                                      AppTypography::headingMedium()));
    explainer_ = styledLabel(QString(), AppTypography::bodyMedium());
    explainer_->setWordWrap(true);
    explainer_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(explainer_);
    chips_ = new QWidget;
    chipFlow_ = new FlowLayout(chips_, 8, 8);
    column->addWidget(chips_);
    spinner_ = new Spinner(24);
    spinner_->setObjectName(names::kCounterPickBusy);
    spinner_->hide();
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    continue_ = AppButton::outlined(kContinueAsCounterOne, [this] { continueAsCounterOne(); });
    continue_->setButtonIcon(Icon::icon(Icon::arrowForward, AppColors::neonGreen(), 18));
    continue_->setObjectName(names::kCounterPickContinue);
    column->addWidget(continue_, 0, Qt::AlignLeft);

    // Draws the chips before the claims are known, so the cashier can pick while they load.
    watcher_->rebuild();

    // The claims are read once; picking works without them.
    widgets::start(this, QStringLiteral("CounterPick"),
                   [this, claims = watcher_->read(counterClaimCallsProvider)]() -> QCoro::Task<> {
                       auto device = DeviceInfoService::deviceId();
                       const QString id = co_await widgets::bound(this, std::move(device));
                       auto loading = claims.loadClaims();
                       std::vector<CounterClaim> claims = co_await widgets::bound(this, std::move(loading));
                       // Both fields are set together, after the second wait. Claims without the
                       // device id would make this device's own claim look like another device's.
                       deviceId_ = id;
                       claims_ = std::move(claims);
                       refresh();
                   });
}

void CounterPickGate::refresh() {
    const QStringList ids = pickableCounters(watcher_->watch(settingsProvider)->billingCounters);
    explainer_->setText(counterPickExplainer(int(ids.size())));
    // The chips are made again only when the counters or who holds them change.
    QStringList labels;
    // Id and label alternate in the list, so a new counter, a changed holder or a renamed one all
    // make it differ from shownChips_.
    for (const QString &id : ids) labels << id << counterChipLabel(id, counterHolder(claims_, id, deviceId_));
    // An unchanged list keeps its chips; just the busy state is put on them again.
    if (labels == shownChips_ && chipFlow_->count() > 0) {
        setBusy(busy_);
        return;
    }
    shownChips_ = labels;
    while (QLayoutItem *item = chipFlow_->takeAt(0)) {
        // takeAt hands over the layout item, and deleting a layout item does not delete its
        // widget, so both are deleted here.
        delete item->widget();
        delete item;
    }
    for (const QString &id : ids) {
        auto *chip = new Chip(counterChipLabel(id, counterHolder(claims_, id, deviceId_)));
        // A tap starts the pick straight away, so a chip holds no checked state.
        chip->setCheckable(false);
        chip->setObjectName(names::counterChip(id));
        // The id is captured by value, since the ids list ends with this call.
        connect(chip, &QPushButton::clicked, this, [this, id] { pick(id); });
        chipFlow_->addWidget(chip);
    }
    // New chips start enabled, so a rebuild during a running pick has to disable them again.
    setBusy(busy_);
}

void CounterPickGate::setBusy(bool busy) {
    busy_ = busy;
    spinner_->setVisible(busy);
    continue_->setEnabled(!busy);
    for (int i = 0; i < chipFlow_->count(); ++i) chipFlow_->itemAt(i)->widget()->setEnabled(!busy);
}

void CounterPickGate::pick(const QString &counterId) {
    // Stops a second pick or a continue from starting while the first still waits on an answer.
    if (busy_) return;
    state::ProviderContainer *container = &watcher_->container();
    setBusy(true);
    // The task takes its own copy of counterId. The argument belongs to the tapped chip's handler,
    // and a refresh during a wait can delete that chip.
    widgets::start(
        this, QStringLiteral("CounterPick"),
        [this, container, counterId, claims = container->read(counterClaimCallsProvider)]() -> QCoro::Task<> {
            // Comes before any claim: a non-empty answer names the counter whose shift is still
            // open on this device, and the pick ends with nothing assigned.
            auto leaving = openShiftBeingLeft(container, counterId);
            const QString open = co_await widgets::bound(this, std::move(leaving));
            if (!open.isEmpty()) {
                setBusy(false);
                showScreenMessage(this, leaveOpenShiftText(open));
                co_return;
            }
            // The first try passes false and does not take over. If it fails, the cashier is
            // asked, and a yes leads to a second try with true.
            auto claiming = claims.assign(counterId, false);
            utils::Result<> assigned = co_await widgets::bound(this, std::move(claiming));
            if (!assigned) {
                ConfirmText question;
                question.title = takeOverTitle(counterId);
                // The holder's name comes from the claims read when the gate was built; if they
                // name none, the message says "another device".
                question.message = takeOverMessage(counterId, counterHolder(claims_, counterId, deviceId_));
                question.confirmLabel = QStringLiteral("Take over");
                auto asking = showConfirmDialog(this, question);
                if (!co_await widgets::bound(this, std::move(asking))) {
                    setBusy(false);
                    co_return;
                }
                auto takingOver = claims.assign(counterId, true);
                assigned = co_await widgets::bound(this, std::move(takingOver));
            }
            // Reached with a failure only when the take-over itself failed, since the second
            // result replaces the first.
            if (!assigned) {
                setBusy(false);
                showScreenMessage(this, assignFailedText(counterId));
                co_return;
            }
            // The counter is seeded while the gate still stands, before the new identity is made
            // known.
            auto seeding = seedCounterFromCloud(counterId);
            co_await widgets::bound(this, std::move(seeding));
            // Comes before the invalidation, because the gate goes once the device's counter is
            // known. The last step uses just the container.
            setBusy(false);
            invalidateCounterIdentity(*container);
        });
}

void CounterPickGate::continueAsCounterOne() {
    if (busy_) return;
    state::ProviderContainer *container = &watcher_->container();
    setBusy(true);
    widgets::start(this, QStringLiteral("CounterPick"),
                   [this, container, claims = container->read(counterClaimCallsProvider)]() -> QCoro::Task<> {
                       // Counter 1 is asked for without taking it over, and no question follows a
                       // refusal.
                       auto claiming = claims.assign(QStringLiteral("1"), false);
                       const utils::Result<> assigned = co_await widgets::bound(this, std::move(claiming));
                       setBusy(false);
                       if (assigned) {
                           invalidateCounterIdentity(*container);
                           co_return;
                       }
                       logLine(QStringLiteral("[CounterPick] continuing as Counter 1 with no assignment"));
                       // With no assignment, the skip flag is what lets the gate go.
                       container->notifier(counterPickSkippedProvider).setState(true);
                   });
}

}  // namespace features::dayclose
