#include "features/report_screens/shift_bar.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/chips.h"
#include "core/widgets/layout_clear.h"
#include "features/auth/auth_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/report_widgets.h"
#include "features/report_screens/reports_screen_model.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::report_screens {

using features::reports::ReportShiftFilter;
using features::reports::reportShiftProvider;

ShiftBar::ShiftBar(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kShiftBar);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 6);
    column->setSpacing(4);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(48);
    strip_ = new QWidget;
    chips_ = new QHBoxLayout(strip_);
    chips_->setContentsMargins(0, 0, 0, 0);
    chips_->setSpacing(8);
    scroll->setWidget(strip_);
    column->addWidget(scroll);
    notice_ = reportLabel(QString(), AppTypography::bodySmall(), AppColors::textSecondary());
    notice_->setObjectName(names::kScopeNotice);
    notice_->setWordWrap(true);
    column->addWidget(notice_);
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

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
    const auto *loaded = shiftsValue.valueOrNull();
    const std::vector<CashSession> shifts =
        loaded ? shiftsOfDay(*loaded, shiftBarDay(period, now), now) : std::vector<CashSession>{};
    const QString role = session ? session->role : QString();
    clearLayout(chips_);
    if (!shiftBarShown(role, period, shifts.size(), unassigned)) {
        setVisible(false);
        return;
    }
    setVisible(true);
    auto addChip = [this](const QString &label, const QString &name, bool selected, bool open,
                          std::optional<ReportShiftFilter> filter) {
        auto *chip = new Chip(open ? QStringLiteral("● ") + label : label);
        chip->setObjectName(name);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setMinimumHeight(40);
        connect(chip, &Chip::clicked, this, [this, filter] {
            watcher_->notifier(reportShiftProvider).setState(filter);
        });
        chips_->addWidget(chip);
    };
    addChip(allShiftsLabel(word), names::kShiftAll, !scope, false, std::nullopt);
    for (const auto &shift : shifts) {
        const QString label = shiftChipLabel(shift, word);
        addChip(label, names::shift(shift.sessionId), scope && scope->sessionId == shift.sessionId,
                shift.status == QLatin1String("open"), ReportShiftFilter{shift.sessionId, label});
    }
    if (unassigned > 0)
        addChip(noShiftLabel(word, unassigned), names::kShiftNone, scope && !scope->sessionId, false,
                ReportShiftFilter::noShift());
    chips_->addStretch(1);
    notice_->setVisible(bool(scope));
    if (scope)
        notice_->setText(
                         scopeNotice(scope->label, settings && settings->billingCounters >= 2, word));
}

}  // namespace features::report_screens
