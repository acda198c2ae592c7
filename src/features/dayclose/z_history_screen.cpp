/*
 * Fills the close history frame with past shifts and opens the Z report of the one tapped. The
 * feed does the loading: it calls the session service, keys the records by session id and asks
 * row() for a card per shift. The watch set up at the end of the constructor triggers the feed's
 * reloads, and a tap hands the shift and the current purchases to the report opener.
 */
#include "features/dayclose/z_history_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/text_style.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/widgets/history_feed.h"
#include "features/dayclose/z_report_screen.h"
#include "features/settings/region_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::dayclose {

ZHistoryScreen::ZHistoryScreen(state::ProviderContainer &container, QWidget *parent)
    : CloseHistoryScreen(container, names::kZHistory, QStringLiteral("Z-Report History"), parent) {
    // The feed must exist before watchList is called, since the callback given there uses feed_.
    // The session service is read once and kept inside the load function for all later reloads.
    feed_ = std::make_unique<HistoryFeed<CashSession>>(
        this, page(), QStringLiteral("ZHistory"), kNoClosedShiftsText,
        [shifts = container.read(cashSessionServiceProvider)] { return shifts.loadZHistory(); },
        [](const CashSession &shift) { return shift.sessionId; },
        [this](const CashSession &shift, bool compact) { return row(shift, compact); });
    watchList([this] { feed_->reload(); });
}

// Defined here because the header only declares HistoryFeed, and unique_ptr needs the complete
// type to delete it.
ZHistoryScreen::~ZHistoryScreen() = default;

QWidget *ZHistoryScreen::row(const CashSession &shift, bool compact) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    auto *title = new QWidget;
    // On a phone the badge stands over the time.
    QBoxLayout *line = compact ? static_cast<QBoxLayout *>(new QVBoxLayout(title)) : new QHBoxLayout(title);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(compact ? 2 : 8);
    const QString badge = shiftBadge(shift, region);
    // A shift without a badge gets no pill, so its title starts at the edge.
    if (!badge.isEmpty()) {
        auto *pill = new Pill(badge, QStringLiteral("muted"));
        QFont small = pill->font();
        small.setPixelSize(10);
        small.setBold(true);
        pill->setFont(small);
        line->addWidget(pill, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    QLabel *when = styledLabel(shiftTitle(shift), AppTypography::headingSmall());
    when->setWordWrap(true);
    line->addWidget(when, 1);
    QLabel *status = styledLabel(shiftStatusText(shift, region), AppTypography::bodySmall());
    paintVariance(status, varianceTone(shift.variance));
    AppCard *card = historyRow(Icon::receiptLong, title, shiftSubtitle(shift), shift.totalSales, status, true, compact);
    // The shift is captured by value, since the card outlives the reference passed in. The opener
    // and the purchases are looked up at the tap, so the report uses the purchases known then;
    // without an opener the tap does nothing.
    card->setOnTap([this, shift] {
        if (const ZReportOpener open = watcher_->read(zReportOpenerProvider))
            open(this, watcher_->container(), shiftReport(shift, purchases()));
    });
    return card;
}

}  // namespace features::dayclose
