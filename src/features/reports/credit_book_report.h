#pragma once

// The credit book of the report period: money paid out to and received from parties, credit
// given on bills and taken on purchases, narrowed to one shift's till drawer, with what was
// entered during that shift without touching the drawer set apart.

#include "features/reports/report_period.h"
#include "models/cash_session.h"
#include "models/money_account.h"
#include "models/party.h"

#include <memory>
#include <optional>
#include <vector>

namespace features::reports {

struct CreditReportEntry {
    double amount = 0;
    DateTime at;
    bool isMoney = false;  // an account movement carries it
    QString method;
    QString note;
    QString partyName;
    QString tillSessionId;
    QString type;  // "gave" or "got"
    bool operator==(const CreditReportEntry &) const = default;
};

struct ReportCreditBook {
    std::vector<CreditReportEntry> entries;  // in scope, newest first
    double moneyPaidOut = 0;
    double moneyReceived = 0;
    double creditGiven = 0;
    double creditTaken = 0;
    std::vector<CreditReportEntry> notFromDrawer;  // entered during the chosen shift, no drawer
};

// `movements` newest first (the oldest of one `refId` wins); `shift` is the chosen shift when the
// scope names one that today's shifts know.
ReportCreditBook reportCreditBookOf(const std::vector<std::shared_ptr<Party>> &parties,
                                    const std::vector<AccountMovement> &movements, const DateRange &range,
                                    const std::optional<ReportShiftFilter> &scope,
                                    const std::optional<CashSession> &shift, const DateTime &now);

}  // namespace features::reports
