// The bill and the kitchen ticket on the printers: refusals, routing of station slips, status.

#include "core/printer/esc_pos_generator.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

#include <QSet>

namespace {

// ESC B 2 3: two beeps of 300 ms.
const QByteArray kBuzzer = QByteArray::fromHex("1b420203");

QString trueFalse(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

const QString kBillPrintFailed = QStringLiteral("Print failed — check the printer and try again.");
const QString kKotNotPrinted = QStringLiteral("KOT did not print — check the printer.");
const QString kServiceClosed = QStringLiteral("the printing service closed");

// A ticket that did not print: maybe on paper when some of its bytes went out, else the failure.
utils::Result<KotPrint> notPrinted(bool uncertain, QString message, QString cause) {
    // Uncertainty outranks the failure: a caller told plainly that nothing printed could send the
    // ticket again and get it twice.
    if (uncertain) return KotPrint::maybeOnPaper;
    return utils::Failure{std::move(message), std::move(cause)};
}

}  // namespace

// Generates the bytes, sends them and reports the outcome twice: in the state for the screen and
// in the result for the caller. The notifier can be destroyed while this coroutine waits, so life,
// a weak copy of life_, is checked after each co_await before a member is touched. The arguments
// are taken by value so that they stay in the coroutine's frame across those waits.
QCoro::Task<utils::Result<>> PrinterServiceNotifier::printBill(Bill bill, RestaurantSettings settings,
                                                               QStringList loyaltyLines,
                                                               std::optional<QString> parcelCustomerName,
                                                               std::optional<QString> parcelToken, bool preBill,
                                                               bool reprint, bool receiptCopy) {
    std::weak_ptr<int> life = life_;
    if (!canPrint()) {
        const QString message = QStringLiteral("Printer not connected. Go to Settings to connect a printer.");
        // canPrint has just said no, so failStatus gives disconnected for a reprint and error for
        // any other bill.
        update({.status = failStatus(reprint), .errorMessage = setText(message)});
        co_return utils::Failure{message, QStringLiteral("no printer")};
    }
    const bool hasLogo = !settings.logoUrl.value_or(QString()).trimmed().isEmpty();
    try {
        update({.status = PrinterConnectionStatus::printing});
        logLine(QStringLiteral("[Printer] printBill %1 start%2").arg(bill.billNumber, hasLogo ? " (logo)" : ""));
        BillPrintOptions options;
        options.loyaltyLines = loyaltyLines;
        options.parcelCustomerName = parcelCustomerName;
        options.parcelToken = parcelToken;
        options.preBill = preBill;
        options.reprint = reprint;
        options.receiptCopy = receiptCopy;
        // A bill gets a join link only when it is no pre-bill, reprint or receipt copy, and only
        // when the notifier was given a link maker.
        if (!preBill && !reprint && !receiptCopy && joinLinkFor_) options.loyaltyJoinLink = joinLinkFor_(bill, settings);
        // The brisk pace is allowed only without a logo and when the generator reports the bill as
        // native. In choosePace this flag counts for jobs over 8,192 bytes: at 10,000 bytes it
        // turns gentle into brisk.
        const bool brisk = !hasLogo && EscPosGenerator::billPrintsNative(bill, settings, parcelCustomerName, parcelToken);
        const QString number = bill.billNumber;
        auto bytesStep = EscPosGenerator::billForPrint(bill, settings, options);
        QByteArray bytes = co_await bytesStep;
        if (life.expired()) co_return utils::Failure{kBillPrintFailed, kServiceClosed};
        auto writtenStep = sendData(bytes, {.allowBrisk = brisk});
        const bool written = co_await writtenStep;
        if (life.expired()) co_return utils::Failure{kBillPrintFailed, kServiceClosed};
        if (written) {
            update({.status = PrinterConnectionStatus::connected});
            logLine(QStringLiteral("[Printer] printBill %1 done").arg(number));
            co_return utils::Result<>();
        }
        update({.status = failStatus(reprint), .errorMessage = setText(kBillPrintFailed)});
        co_return utils::Failure{kBillPrintFailed, QStringLiteral("the printer did not take the bill")};
    } catch (const std::exception &e) {
        // The exception may come out of a wait, so the notifier can be gone here too.
        if (life.expired()) co_return utils::Failure{kBillPrintFailed, kServiceClosed};
        logLine(QStringLiteral("[Printer] printBill %1 FAILED: %2").arg(bill.billNumber, utils::errorText(e)));
        // The screen gets the user text of formatError, while the result carries the raw cause.
        update({.status = failStatus(reprint),
                .errorMessage = setText(QStringLiteral("Print failed: ") + formatError(utils::errorText(e)))});
        co_return utils::Failure{kBillPrintFailed, utils::errorText(e)};
    }
}

// A station routed to the main printer counts only while there is a main printer; a counter
// printer of its own counts by itself.
bool PrinterServiceNotifier::hasCounterTarget() const {
    return !kotConns_.empty() || (!routedToMain_.isEmpty() && hasMain());
}

// Picks the printer for a station: the main printer if the station is routed there, then the
// station's own, then KITCHEN's, then the first counter printer. With KITCHEN and GRILL connected,
// " bar " becomes BAR, is not found and goes to KITCHEN. A station routed to a main printer that
// is absent takes the same path. Null means there is no counter printer to name. The pointer leads
// into the notifier's own members, so copy the connection before any wait.
const PrintConn *PrinterServiceNotifier::kotConnFor(const std::optional<QString> &station) const {
    const QString key = station.value_or(QString()).trimmed().toUpper();
    if (!key.isEmpty() && routedToMain_.contains(key) && mainConn()) return mainConn();
    if (kotConns_.empty()) return nullptr;
    auto find = [this](const QString &k) -> const PrintConn * {
        for (const auto &[s, conn] : kotConns_) {
            if (s == k) return &conn;
        }
        return nullptr;
    };
    if (!key.isEmpty()) {
        if (auto c = find(key)) return c;
    }
    if (auto c = find(QStringLiteral("KITCHEN"))) return c;
    return &kotConns_.front().second;
}

// Refuses early when no suitable printer exists, then sends either one whole ticket or one slip
// per station. As in printBill, life is checked after the waits before members are used. The
// result has three outcomes: printed, maybe on paper, or a failure with its message and cause.
QCoro::Task<utils::Result<KotPrint>> PrinterServiceNotifier::printKot(WaiterOrder order, RestaurantSettings settings,
                                                                      std::optional<QString> zoneName) {
    std::weak_ptr<int> life = life_;
    const bool routed = kitchenTicketsAreRouted(settings);
    if (routed && !hasCounterTarget()) {
        logLine(QStringLiteral("[KOT] printKot abort: kitchen printers configured (%1) but none connected")
                    .arg(settings.kotPrinters.size()));
        const QString message = QStringLiteral(
            "Kitchen printer not connected — the KOT was NOT printed. Kitchen tickets never print on the "
            "counter printer (Settings → Kitchen KOT → Counter Printers).");
        // The main printer can still print bills, so its status stays connected although the
        // ticket is refused.
        update({.status = hasMain() ? PrinterConnectionStatus::connected : PrinterConnectionStatus::disconnected,
                .errorMessage = setText(message)});
        co_return utils::Failure{message, QStringLiteral("no kitchen printer connected")};
    }
    // Without routing, the main printer or any counter printer will do, so this refuses only when
    // both are lacking.
    if (!routed && !hasMain() && kotConns_.empty()) {
        logLine(QStringLiteral("[KOT] printKot abort: no printer (_hasMain=%1, kotConns=%2)")
                    .arg(trueFalse(hasMain()))
                    .arg(kotConns_.size()));
        const QString message = QStringLiteral("Printer not connected. KOT not printed — order still saved.");
        update({.status = PrinterConnectionStatus::error, .errorMessage = setText(message)});
        co_return utils::Failure{message, QStringLiteral("no printer")};
    }

    // One set of flags is shared by every send of this order, so a single uncertain slip makes a
    // failed ticket count as maybe on paper.
    auto flags = std::make_shared<WriteFlags>();
    update({.status = PrinterConnectionStatus::printing});
    // Replaces the printing status once the sends are over. It reads members, so call it only
    // after the life check.
    const auto settledStatus = [this] {
        return canPrint() ? PrinterConnectionStatus::connected : PrinterConnectionStatus::disconnected;
    };
    try {
        if (!settings.splitKotByStation) {
            auto bytesStep = EscPosGenerator::generateKot(order, settings, zoneName);
            QByteArray bytes = co_await bytesStep;
            if (life.expired()) co_return notPrinted(flags->uncertain, kKotNotPrinted, kServiceClosed);
            if (settings.kotBeep) bytes += kBuzzer;
            // The chosen connection is copied: a reconnect during the send must not move it.
            const PrintConn *chosen = kotConnFor(std::nullopt);
            std::optional<PrintConn> target = chosen ? std::optional<PrintConn>(*chosen) : std::nullopt;
            auto sending = sendData(bytes, {.target = target ? &*target : nullptr, .allowBrisk = true, .flags = flags});
            const bool ok = co_await sending;
            if (life.expired()) co_return notPrinted(flags->uncertain, kKotNotPrinted, kServiceClosed);
            if (!ok) {
                update({.status = settledStatus(), .errorMessage = setText(kKotNotPrinted)});
                co_return notPrinted(flags->uncertain, kKotNotPrinted, QStringLiteral("the printer did not take it"));
            }
        } else {
            auto slipsStep = EscPosGenerator::generateStationKots(order, settings, zoneName);
            const QList<StationSlip> slips = co_await slipsStep;
            if (life.expired()) co_return notPrinted(flags->uncertain, kKotNotPrinted, kServiceClosed);
            struct Group {
                std::optional<PrintConn> target;
                QList<QByteArray> slips;
            };
            // Slips are grouped by connection key, since two stations can share a printer. With
            // printers for KITCHEN and BAR and slips for KITCHEN, BAR and GRILL, GRILL falls to
            // KITCHEN's printer: one group holds KITCHEN and GRILL, the other BAR. Each group owns
            // a copy of its connection, because the pointer from kotConnFor may not outlive the
            // waits below.
            std::vector<std::pair<QString, Group>> groups;
            for (const StationSlip &slip : slips) {
                const PrintConn *conn = kotConnFor(slip.station);
                const QString key = connKey(conn);
                auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == key; });
                if (it == groups.end()) {
                    groups.push_back({key, Group{conn ? std::optional<PrintConn>(*conn) : std::nullopt, {}}});
                    // push_back may have moved the elements, so the iterator is taken anew.
                    it = std::prev(groups.end());
                }
                it->second.slips.append(slip.bytes);
            }
            auto allPrinted = std::make_shared<bool>(true);
            // Taken once before the sends, so every group compares its target with the same main
            // printer.
            const QString mainKey = connKey(mainConn());
            // Sends one printer's slips one after another. The captures live in the closure and
            // not in a task's frame, so runGroup must outlive the tasks started from it.
            auto runGroup = [this, life, flags, allPrinted, routed, mainKey,
                             beep = settings.kotBeep](Group group) -> QCoro::Task<> {
                for (qsizetype i = 0; i < group.slips.size(); ++i) {
                    QByteArray bytes = group.slips[i];
                    // Only the first slip of a group carries the beep, so a printer with three
                    // slips is told to beep once.
                    if (i == 0 && beep) bytes += kBuzzer;
                    const PrintConn *target = group.target ? &*group.target : nullptr;
                    auto okStep = sendData(bytes, {.target = target, .allowBrisk = true, .flags = flags});
                    bool ok = co_await okStep;
                    if (life.expired()) co_return;
                    // A failed counter slip moves to the main printer only when kitchen tickets
                    // are not routed, since routed ones must never land there by fallback. The key
                    // comparison avoids a second try on the printer that just failed.
                    if (!ok && !routed && target && hasMain() && connKey(target) != mainKey) {
                        logLine(QStringLiteral("[KOT] counter printer write failed — falling back to the main printer"));
                        co_await async::delay(kSlipGapMs);
                        if (life.expired()) co_return;
                        auto okStep = sendData(bytes, {.allowBrisk = true, .flags = flags});
                        ok = co_await okStep;
                        if (life.expired()) co_return;
                    }
                    if (!ok) *allPrinted = false;
                    // The gap lies between slips only: three slips give two gaps and no wait after
                    // the last.
                    if (i + 1 < group.slips.size()) {
                        co_await async::delay(kSlipGapMs);
                        if (life.expired()) co_return;
                    }
                }
            };
            std::vector<QCoro::Task<>> running;
            // A QCoro task starts when it is called, so this loop sets all groups going and the
            // next one waits for them. Different printers thus work side by side.
            for (auto &[key, group] : groups) running.push_back(runGroup(std::move(group)));
            for (auto &task : running) co_await std::move(task);
            if (life.expired()) co_return notPrinted(flags->uncertain, kKotNotPrinted, kServiceClosed);
            // One slip that was not taken is enough to report the whole ticket, even if the other
            // stations have theirs.
            if (!*allPrinted) {
                const QString message = QStringLiteral("Some KOT slips did not print — check the printers.");
                update({.status = settledStatus(), .errorMessage = setText(message)});
                co_return notPrinted(flags->uncertain, message, QStringLiteral("a slip was not taken"));
            }
        }
        update({.status = settledStatus()});
        logLine(QStringLiteral("[KOT] printKot OK (%1, split=%2)")
                    .arg(order.displayOrderNumber(), trueFalse(settings.splitKotByStation)));
        co_return KotPrint::printed;
    } catch (const std::exception &e) {
        if (life.expired()) co_return notPrinted(flags->uncertain, kKotNotPrinted, kServiceClosed);
        logLine(QStringLiteral("[KOT] printKot THREW: %1\n").arg(utils::errorText(e)));
        update({.status = PrinterConnectionStatus::error,
                .errorMessage = setText(QStringLiteral("KOT print failed: ") + formatError(utils::errorText(e)))});
        co_return notPrinted(flags->uncertain, kKotNotPrinted, utils::errorText(e));
    }
}
