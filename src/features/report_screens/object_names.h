/*
 * Keeps the object names in one place, so that the code that builds a control and the code that
 * looks it up use the same text. Controls that exist once have a constant, and those repeated per
 * partner, period, shift or section get their name from a function that adds a key to a fixed
 * prefix. The keys are used as they come, without a check, so two controls with the same key share
 * a name.
 */
#pragma once

// The object names of the report screens' controls, for tests and for driving them.

#include <QString>

namespace features::report_screens::names {

// As inline variables these have one definition for the whole program, however many sources
// include the header.
inline const QString kReports = QStringLiteral("reports");
inline const QString kExportCsv = QStringLiteral("reports.exportCsv");
inline const QString kExportPdf = QStringLiteral("reports.exportPdf");
inline const QString kSidebar = QStringLiteral("reports.sidebar");
inline const QString kChips = QStringLiteral("reports.chips");
inline const QString kPrint = QStringLiteral("reports.print");
inline const QString kSharePdf = QStringLiteral("reports.sharePdf");
inline const QString kSectionTitle = QStringLiteral("reports.sectionTitle");
inline const QString kShiftBar = QStringLiteral("reports.shiftBar");
inline const QString kShiftAll = QStringLiteral("reports.shift.all");
inline const QString kShiftNone = QStringLiteral("reports.shift.none");
inline const QString kScopeNotice = QStringLiteral("reports.scopeNotice");
inline const QString kBusinessDay = QStringLiteral("reports.businessDay");
inline const QString kBusinessDayBadge = QStringLiteral("reports.businessDay.badge");
inline const QString kItemsToggle = QStringLiteral("reports.items.toggle");
inline const QString kBillHistory = QStringLiteral("billHistory");
inline const QString kLoadMore = QStringLiteral("billHistory.loadMore");
inline const QString kAllShown = QStringLiteral("billHistory.allShown");
inline const QString kOrderAudit = QStringLiteral("orderAudit");
inline const QString kAuditHeader = QStringLiteral("orderAudit.header");
inline const QString kAuditMessage = QStringLiteral("orderAudit.message");

inline const QString kOnlineBack = QStringLiteral("onlineReport.back");
inline const QString kOnlineDetail = QStringLiteral("onlineReport.detail");

// "onlineReport.partner.<partner id>": a partner's card in the overview.
inline QString onlinePartner(const QString &channel) {
    // The key is the channel of the report row and not the label on the card, so a changed label
    // leaves the name as it is.
    return QStringLiteral("onlineReport.partner.") + channel;
}
// "reports.period.<today|yesterday|week|month|threeMonths|sixMonths|custom>".
inline QString period(const QString &key) {
    return QStringLiteral("reports.period.") + key;
}
// "reports.shift.<sessionId>".
inline QString shift(const QString &sessionId) {
    // The prefix is shared with kShiftAll and kShiftNone, so the endings "all" and "none" are
    // already taken.
    return QStringLiteral("reports.shift.") + sessionId;
}
// "reports.nav.<section key>".
inline QString nav(const QString &key) {
    return QStringLiteral("reports.nav.") + key;
}
// "reports.section.<section key>": the scrolling list of a section.
inline QString section(const QString &key) {
    // The prefix here is "report-" with a hyphen: the key "sales" gives "report-sales".
    return QStringLiteral("report-") + key;
}
// "orderAudit.period.<today|yesterday|week|month>".
inline QString auditPeriod(const QString &key) {
    // The prefix keeps these apart from period(): "today" gives "orderAudit.period.today" here and
    // "reports.period.today" there.
    return QStringLiteral("orderAudit.period.") + key;
}

}  // namespace features::report_screens::names
