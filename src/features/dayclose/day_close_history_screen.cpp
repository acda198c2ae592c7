/*
 * Lists past end-of-day closes and reopens the report of the one tapped. The feed loads the
 * records through the cash session service and calls row() for each card. A tap goes to open(),
 * which loads the shifts named in the record and then hands the finished day report to the opener
 * kept in a provider.
 */
#include "features/dayclose/day_close_history_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/widgets/history_feed.h"
#include "features/dayclose/z_report_screen.h"
#include "features/settings/region_provider.h"

#include <QLabel>

namespace features::dayclose {

DayCloseHistoryScreen::DayCloseHistoryScreen(state::ProviderContainer &container, QWidget *parent)
    : CloseHistoryScreen(container, names::kDayCloseHistory, QStringLiteral("End-of-Day History"), parent) {
    // The key joins the date with the closing time, so two closes of one date stay separate rows
    // as long as their times differ.
    feed_ = std::make_unique<HistoryFeed<DayClose>>(
        this, page(), QStringLiteral("DayCloseHistory"), kNoDayClosesText,
        [shifts = container.read(cashSessionServiceProvider)] { return shifts.loadDayCloseHistory(); },
        [](const DayClose &day) { return day.date + QLatin1Char('@') + day.closedAt.toIso8601String(); },
        [this](const DayClose &day, bool compact) { return row(day, compact); });
    watchList([this] { feed_->reload(); });
}

// HistoryFeed is only forward declared in the header, and the unique_ptr needs the full type to
// destroy it.
DayCloseHistoryScreen::~DayCloseHistoryScreen() = default;

QWidget *DayCloseHistoryScreen::row(const DayClose &day, bool compact) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    QLabel *title = styledLabel(dayCloseTitle(day), AppTypography::headingSmall());
    QLabel *variance = styledLabel(dayCloseVarianceText(day, region), AppTypography::bodySmall());
    paintVariance(variance, varianceTone(day.variance));
    AppCard *card = historyRow(Icon::eventNote, title, dayCloseSubtitle(day), day.totalSales, variance, false, compact);
    card->setOnTap([this, day] { open(day); });
    return card;
}

void DayCloseHistoryScreen::open(const DayClose &day) {
    // The day is copied into the coroutine, because the caller's reference may be gone when the
    // shifts arrive.
    widgets::start(this, QStringLiteral("DayCloseHistory"), [this, day]() -> QCoro::Task<> {
        auto reading = watcher_->read(cashSessionServiceProvider).loadShifts(day.shiftIds);
        const std::vector<CashSession> shifts = co_await widgets::bound(this, std::move(reading));
        if (!isOnTop(this)) co_return;
        // An empty opener means the tap ends here without a report.
        if (const ZReportOpener open = watcher_->read(zReportOpenerProvider))
            open(this, watcher_->container(), dayReport(day, shifts, purchases()));
    });
}

}  // namespace features::dayclose
