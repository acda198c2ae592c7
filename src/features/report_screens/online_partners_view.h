#pragma once

// The "Online Partners" section: every partner's sales and what it keeps, and on a tap one
// partner's full report; back (the arrow, Esc or the system back key) returns to the overview.

#include "core/widgets/widgets_fwd.h"
#include "features/reports/channel_report.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RegionConfig;

namespace features::report_screens {

inline constexpr size_t kPartnerDaysShown = 31;

// "<n> orders · avg <money> · partner keeps <money> (<p>%)" and " · <n> cancelled" when any.
QString partnerOverviewLine(const features::reports::ChannelReportRow &row, const RegionConfig &region);
// "<tax> in these sales", "<tax> in that" or "<tax> collected".
QString partnerTaxLabel(const features::reports::ChannelReportRow &row, const QString &taxName);
// "Day by day", or "Last 31 days of <n>" past 31 days.
QString partnerDaysHeading(size_t days);
// "<n> cancelled order(s) worth <money> — not in any figure above."
QString partnerCancelledNote(const features::reports::ChannelReportRow &row, const RegionConfig &region);

// The row of `selected` when one has it, else none: the overview shows.
const features::reports::ChannelReportRow *openPartner(const std::vector<features::reports::ChannelReportRow> &rows,
                                                       const std::optional<QString> &selected);

// The section for these rows; `onSelect` opens a partner (or, with none, the overview).
QWidget *onlinePartnersSection(const std::vector<features::reports::ChannelReportRow> &rows,
                               const std::optional<QString> &selected, const RegionConfig &region,
                               std::function<void(std::optional<QString>)> onSelect);

}  // namespace features::report_screens
