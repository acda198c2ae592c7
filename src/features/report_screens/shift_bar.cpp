/*
 * Builds a row of scope chips with a notice line under it and keeps both in step with the
 * providers. The constructor lays out the widgets and then starts the watcher, whose callback is
 * refresh(). That reads the providers, decides whether the bar applies at all, describes one chip
 * per scope and hands the list to the keyed rows. A click only writes reportShiftProvider; the
 * checked chip and the notice follow from the next refresh(), so the chosen scope lives in the
 * provider and not in the buttons.
 */
#include "features/report_screens/shift_bar.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/chips.h"
#include "features/auth/auth_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/report_widgets.h"
#include "features/report_screens/reports_screen_model.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::report_screens {

namespace {

// The dot is drawn at 16 pixels and shown at 8, and the one-pixel margin leaves room for its
// smoothed edge.
QIcon openDot() {
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::veg());
    p.drawEllipse(QRectF(1, 1, 14, 14));
    return QIcon(dot);
}

}  // namespace

using features::reports::ReportShiftFilter;
using features::reports::reportShiftProvider;

ShiftBar::ShiftBar(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kShiftBar);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 6);
    column->setSpacing(4);
    // The chips scroll sideways under the wheel or a swipe, with no bar to take their height.
    auto *scroll = new ChipRow;
    scroll->setFixedHeight(48);
    chips_ = scroll->row();
    // A chip per scope (all, each shift, the bills without one), kept while its label stays;
    // which one is chosen is set in place.
    chipRows_ = std::make_unique<widgets::KeyedRows<QString, ScopeChip>>(chips_, [this](const ScopeChip &chip) {
        auto *button = new Chip(chip.label);
        button->setObjectName(chip.name);
        if (chip.open) {
            // A shift still open carries a small green dot.
            button->setIcon(openDot());
            button->setIconSize(QSize(8, 8));
        }
        button->setCheckable(true);
        // The filter is copied into the handler, because `chip` is only a reference for the length
        // of this call. The chip for all shifts carries no filter, so its click clears the scope.
        connect(button, &Chip::clicked, this,
                [this, filter = chip.filter] { watcher_->notifier(reportShiftProvider).setState(filter); });
        return button;
    });
    column->addWidget(scroll);
    notice_ = wrappedReportLabel(QString(), AppTypography::bodySmall(), AppColors::textSecondary());
    notice_->setObjectName(names::kScopeNotice);
    column->addWidget(notice_);
    // The watcher comes last: refresh() uses chipRows_ and notice_, which must exist before the
    // first rebuild.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

ShiftBar::~ShiftBar() = default;

// Every provider is watched before the early return below, so a hidden bar still hears of the
// change that should bring it back.
void ShiftBar::refresh() {
    const auto &session = watcher_->watch(authProvider);
    const auto period = watcher_->watch(features::reports::reportPeriodProvider);
    const auto &shiftsValue = watcher_->watch(features::dayclose::todaysShiftsProvider);
    const int64_t unassigned = watcher_->watch(features::reports::unassignedBillCountProvider);
    const std::optional<ReportShiftFilter> scope = watcher_->watch(reportShiftProvider);
    const auto &settings = watcher_->watch(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings ? settings->country : QString());
    const QString word = region.sessionNoun();

    const DateTime now = DateTime::now();
    // With no shifts loaded the list stays empty, and shiftBarShown() then decides on a count of
    // zero.
    const auto *loaded = shiftsValue.valueOrNull();
    const std::vector<CashSession> shifts =
        loaded ? shiftsOfDay(*loaded, shiftBarDay(period, now), now) : std::vector<CashSession>{};
    const QString role = session ? session->role : QString();
    if (!shiftBarShown(role, period, shifts.size(), unassigned)) {
        chipRows_->clear();
        setVisible(false);
        return;
    }
    setVisible(true);
    std::vector<std::pair<QString, ScopeChip>> chips;
    // Kept beside the chips, index for index, and not inside ScopeChip: a change of choice would
    // otherwise make the chip unequal to its old self and cost a new button.
    std::vector<bool> selected;
    auto addChip = [&](const QString &label, const QString &name, bool chosen, bool open,
                       std::optional<ReportShiftFilter> filter) {
        chips.push_back({name, ScopeChip{label, name, open, std::move(filter)}});
        selected.push_back(chosen);
    };
    addChip(allShiftsLabel(word), names::kShiftAll, !scope, false, std::nullopt);
    for (const auto &shift : shifts) {
        const QString label = shiftChipLabel(shift, word);
        // The chosen shift is matched by its id, so its chip stays checked when the label changes.
        addChip(label, names::shift(shift.sessionId), scope && scope->sessionId == shift.sessionId,
                shift.status == QLatin1String("open"), ReportShiftFilter{shift.sessionId, label});
    }
    // A scope without a session id means the bills without a shift, while no scope at all means
    // every bill; the two must not be mixed up.
    if (unassigned > 0)
        addChip(noShiftLabel(word, unassigned), names::kShiftNone, scope && !scope->sessionId, false,
                ReportShiftFilter::noShift());
    chipRows_->sync(chips);
    for (size_t i = 0; i < chips.size(); ++i)
        if (auto *chip = qobject_cast<QAbstractButton *>(chipRows_->row(chips[i].first))) chip->setChecked(selected[i]);
    notice_->setVisible(bool(scope));
    if (scope)
        notice_->setText(
                         scopeNotice(scope->label, settings && settings->billingCounters >= 2, word));
}

}  // namespace features::report_screens
