#pragma once

// The rows of the removed-and-cancelled audit, shared by its page and the reports' "audit"
// section.

#include "core/state/async_value.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/order_edit_log.h"

#include <QHash>
#include <QString>

#include <vector>

class BillRepository;
class RegionConfig;

namespace features::report_screens {

// One edit: the badge for a cancelled order, what went and its value, the bill or order, time
// and who, and the reason.
QWidget *orderAuditRow(const features::cashier::OrderEdit &edit, const QString &billNumber, const RegionConfig &region);

// The audit section of the Reports screen: a spinner, the error line, the empty line or one row
// per edit.
QWidget *auditSectionBlock(const state::AsyncValue<std::vector<features::cashier::OrderEdit>> &edits,
                           const BillRepository &bills, const RegionConfig &region);

// The page's header card: the counts and the value of what went, filled in by the page.
AppCard *auditHeaderCard(QLabel *&counts, QLabel *&value);

}  // namespace features::report_screens
