// Change and cancel slips, cash reports, report tickets, stock requests, stickers, the test page
// and the buzzer test on the printers.

#include "core/printer/esc_pos_generator.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

namespace {

// Sent by itself in testBeep and appended to the notice slip in printKotNotice when kotBeep is on.
const QByteArray kBuzzer = QByteArray::fromHex("1b420203");
const QString kNotConnected = QStringLiteral("Printer not connected");
const QString kTicketFailed = QStringLiteral("Print failed — check the printer.");
// Used as the failure detail when the notifier was destroyed while a coroutine was suspended.
const QString kServiceClosed = QStringLiteral("the printing service closed");

DateTime printedNow() { return DateTime::now(); }

}  // namespace

// Shared path of the report, stock, sticker and test tickets: build the bytes, hand them to
// sendData, then turn the outcome into both a status update and a Result. The build function is a
// by-value parameter, so it lives in this coroutine's frame, and whatever it captured stays valid
// while the building task is suspended.
QCoro::Task<utils::Result<>> PrinterServiceNotifier::printTicket(std::function<QCoro::Task<QByteArray>()> build,
                                                                 SendOptions options, TicketRules rules) {
    // A weak handle on the notifier's lifetime. It expires with the notifier, so after each
    // co_await it is tested before any member is touched; without the test, update() could run on
    // a destroyed object.
    std::weak_ptr<int> life = life_;
    if (!canPrint()) {
        update({.status = PrinterConnectionStatus::error, .errorMessage = setText(kNotConnected)});
        co_return utils::Failure{kNotConnected, QStringLiteral("no printer")};
    }
    // Evaluated at the moment of use, not before the job: the connection may have come or gone
    // while the ticket was being built or sent.
    const auto settled = [this] {
        return canPrint() ? PrinterConnectionStatus::connected : PrinterConnectionStatus::disconnected;
    };
    try {
        update({.status = PrinterConnectionStatus::printing});
        auto building = build();
        const QByteArray bytes = co_await building;
        if (life.expired()) co_return utils::Failure{kTicketFailed, kServiceClosed};
        auto sending = sendData(bytes, options);
        const bool sent = co_await sending;
        if (life.expired()) co_return utils::Failure{kTicketFailed, kServiceClosed};
        // When the rules carry no sendFailed text, a refused ticket passes no error message to the
        // state. The caller still learns of it from the Failure below, which falls back to
        // kTicketFailed.
        if (!sent && rules.sendFailed) update({.status = settled(), .errorMessage = setText(rules.sendFailed)});
        else update({.status = settled()});
        if (sent) co_return utils::Result<>();
        co_return utils::Failure{rules.sendFailed.value_or(kTicketFailed),
                                 QStringLiteral("the printer did not take it")};
    } catch (const std::exception &e) {
        if (life.expired()) co_return utils::Failure{kTicketFailed, kServiceClosed};
        logLine(QStringLiteral("[Printer] %1%2").arg(rules.failurePrefix, utils::errorText(e)));
        // errorOnThrow decides where an exception leaves the status. With true it becomes error;
        // with false, as the report ticket asks, it goes back to connected or disconnected and
        // just the message tells of the failure.
        update({.status = rules.errorOnThrow ? PrinterConnectionStatus::error : settled(),
                .errorMessage = setText(rules.failurePrefix + formatError(utils::errorText(e)))});
        co_return utils::Failure{kTicketFailed, utils::errorText(e)};
    }
}

// Prints the slip that tells the kitchen about a changed or cancelled order. It has its own copy
// of the printTicket sequence because it chooses a kitchen target, may add the buzzer and has its
// own messages.
QCoro::Task<utils::Result<>> PrinterServiceNotifier::printKotNotice(WaiterOrder order, RestaurantSettings settings,
                                                                    bool cancelled, std::vector<WaiterOrderItem> added,
                                                                    std::vector<WaiterOrderItem> removed) {
    std::weak_ptr<int> life = life_;
    // Tested before canPrint(), so that a setup with routed kitchen tickets gets the specific
    // warning to tell the kitchen by hand. Just the message is updated here; no new status is
    // passed.
    if (kitchenTicketsAreRouted(settings) && !hasCounterTarget()) {
        logLine(QStringLiteral("[KOT] printKotNotice abort: kitchen printers configured but none connected"));
        const QString message = QStringLiteral(
            "Kitchen printer not connected — the change slip was NOT printed. Tell the kitchen by hand.");
        update({.errorMessage = setText(message)});
        co_return utils::Failure{message, QStringLiteral("no kitchen printer connected")};
    }
    if (!canPrint()) {
        logLine(QStringLiteral("[KOT] printKotNotice abort: no printer"));
        co_return utils::Failure{kNotConnected, QStringLiteral("no printer")};
    }
    // Header, lines and order number are worked out before the first suspension and outside the
    // try block, so an exception from them reaches the caller instead of becoming a Failure.
    const QString header = notice_slip::header(order);
    const QList<NoticeLine> lines = notice_slip::lines(order, cancelled, added, removed);
    const QString orderText = QStringLiteral("Order#: ") + order.displayOrderNumber();
    const auto settled = [this] {
        return canPrint() ? PrinterConnectionStatus::connected : PrinterConnectionStatus::disconnected;
    };
    try {
        update({.status = PrinterConnectionStatus::printing});
        auto building = EscPosGenerator::generateNoticeSlip(settings, header, lines, orderText, cancelled,
                                                            notice_slip::title(cancelled), printedNow());
        QByteArray bytes = co_await building;
        if (life.expired()) co_return utils::Failure{kTicketFailed, kServiceClosed};
        // Joined to the slip's own bytes, so slip and beep travel as one job and no other job on
        // that connection can come between them.
        if (settings.kotBeep) bytes += kBuzzer;
        const PrintConn *chosen = kotConnFor(std::nullopt);
        // kotConnFor returns a pointer into the notifier's data, so the connection is copied into
        // this frame. If there is none, the null target makes sendData choose the main connection,
        // or else the first kitchen one.
        const std::optional<PrintConn> target = chosen ? std::optional<PrintConn>(*chosen) : std::nullopt;
        auto sending = sendData(bytes, {.target = target ? &*target : nullptr, .allowBrisk = true});
        const bool sent = co_await sending;
        if (life.expired()) co_return utils::Failure{kTicketFailed, kServiceClosed};
        // Unlike printTicket, the same notice text goes to both the state and the returned
        // Failure.
        if (!sent) {
            const QString message = QStringLiteral("Notice did not print — check the printer.");
            update({.status = settled(), .errorMessage = setText(message)});
            co_return utils::Failure{message, QStringLiteral("the printer did not take it")};
        }
        update({.status = settled()});
        logLine(QStringLiteral("[KOT] printKotNotice OK (%1, cancelled=%2)")
                    .arg(order.displayOrderNumber(), cancelled ? "true" : "false"));
        co_return utils::Result<>();
    } catch (const std::exception &e) {
        if (life.expired()) co_return utils::Failure{kTicketFailed, kServiceClosed};
        logLine(QStringLiteral("[KOT] printKotNotice THREW: %1\n").arg(utils::errorText(e)));
        update({.status = PrinterConnectionStatus::error,
                .errorMessage = setText(QStringLiteral("Notice print failed: ") + formatError(utils::errorText(e)))});
        co_return utils::Failure{kTicketFailed, utils::errorText(e)};
    }
}

QCoro::Task<utils::Result<>> PrinterServiceNotifier::printZReport(ZReportRequest request) {
    // Read before the request is moved into the closure below; afterwards the parameter no longer
    // holds a usable report.
    const bool shift = request.isShiftReport();
    // This lambda is itself a coroutine, and its captures live in the closure, not in the
    // coroutine frame. It works because printTicket keeps its own copy of the closure until the
    // bytes are ready.
    auto build = [request = std::move(request), shift]() -> QCoro::Task<QByteArray> {
        auto building = EscPosGenerator::generateZReport(request);
        QByteArray bytes = co_await building;
        // Put in front of the report, so the drawer pulse is sent before the printed part. Reports
        // that are not shift reports go out without it.
        if (shift) bytes.prepend(EscPosGenerator::drawerPulse());
        co_return bytes;
    };
    // The rules are, in order, the prefix for exception texts, whether an exception sets the error
    // status, and the text for a refused send.
    auto printing = printTicket(build, {},
                                {QStringLiteral("Print failed: "), true,
                                 QStringLiteral("Z-Report did not print — check the printer.")});
    co_return co_await printing;
}

QCoro::Task<utils::Result<>> PrinterServiceNotifier::printReportTicket(RestaurantSettings settings, QString period,
                                                                       report_ticket::Rows rows, QString title) {
    // Captures copies, so the ticket does not depend on this call's parameters. The print time is
    // taken when printTicket runs the closure, not when the closure is made.
    auto build = [=]() { return EscPosGenerator::generateReportTicket(settings, period, rows, title, printedNow()); };
    auto printing = printTicket(build, {},
                                {QStringLiteral("Print failed: "), false,
                                 QStringLiteral("Report did not print — check the printer.")});
    co_return co_await printing;
}

QCoro::Task<utils::Result<>> PrinterServiceNotifier::printStockRequest(report_ticket::Rows rows,
                                                                       RestaurantSettings settings) {
    auto build = [=]() { return EscPosGenerator::generateStockRequest(rows, settings, printedNow()); };
    // With no text for a refused send, a printer that does not take the request shows up in the
    // returned Failure and the settled status.
    auto printing = printTicket(build, {}, {QStringLiteral("Print failed: "), true, std::nullopt});
    co_return co_await printing;
}

QCoro::Task<utils::Result<>> PrinterServiceNotifier::printQrSticker(QString link, QString restaurantName, int seats,
                                                                    RestaurantSettings settings, QString tableName,
                                                                    int tableNumber) {
    auto build = [=]() {
        return EscPosGenerator::generateQrSticker(link, restaurantName, seats, settings, tableName, tableNumber);
    };
    // The reliable option reaches choosePace, which weighs it when setting the write speed for the
    // sticker.
    auto printing = printTicket(build, {.reliable = true}, {QStringLiteral("QR print failed: "), true, std::nullopt});
    co_return co_await printing;
}

QCoro::Task<utils::Result<>> PrinterServiceNotifier::printParcelQrSticker(QString link, QString restaurantName,
                                                                          RestaurantSettings settings,
                                                                          sticker_ticket::OrderingStickerWords words) {
    auto build = [=]() { return EscPosGenerator::generateParcelQrSticker(link, restaurantName, settings, words); };
    auto printing = printTicket(build, {.reliable = true}, {QStringLiteral("QR print failed: "), true, std::nullopt});
    co_return co_await printing;
}

QCoro::Task<utils::Result<>> PrinterServiceNotifier::printTestPage(RestaurantSettings settings) {
    auto build = [=]() { return EscPosGenerator::generateTestPage(settings, printedNow()); };
    // A probe skips the cool-off test in sendData, so a test page is really tried on a printer
    // that failed a moment ago. If it succeeds, the cool-off ends for normal tickets too.
    auto printing = printTicket(build, {.probe = true}, {QStringLiteral("Test print failed: "), true, std::nullopt});
    co_return co_await printing;
}

// Beeps the default printer first and then each distinct kitchen connection, one after another.
// Returns true as soon as at least one of them took the bytes, even if others refused.
QCoro::Task<bool> PrinterServiceNotifier::testBeep() {
    std::weak_ptr<int> life = life_;
    if (!canPrint()) {
        update({.status = PrinterConnectionStatus::error, .errorMessage = setText(kNotConnected)});
        co_return false;
    }
    try {
        update({.status = PrinterConnectionStatus::printing});
        // No target is given, so sendData picks the main connection, or the first kitchen
        // connection when there is no main one.
        auto first = sendData(kBuzzer, {.probe = true});
        bool any = co_await first;
        if (life.expired()) co_return false;
        // Each distinct station connection once; copies, since the map may change meanwhile.
        std::vector<PrintConn> targets;
        QStringList keys;
        for (const auto &[station, conn] : kotConns_) {
            const QString key = connKey(&conn);
            // Stations that share a printer have the same key. Three stations on keys A, A and B
            // give two targets, so A is not sent the beep once per station.
            if (keys.contains(key)) continue;
            keys.append(key);
            targets.push_back(conn);
        }
        for (const PrintConn &conn : targets) {
            auto sending = sendData(kBuzzer, {.target = &conn, .probe = true});
            // The await stands on the left of the || on purpose: with any on the left, one earlier
            // success would short-circuit and the remaining printers would not be tried.
            any = co_await sending || any;
            if (life.expired()) co_return false;
        }
        update({.status = canPrint() ? PrinterConnectionStatus::connected : PrinterConnectionStatus::disconnected});
        co_return any;
    } catch (const std::exception &e) {
        if (life.expired()) co_return false;
        logLine(QStringLiteral("[Printer] test beep failed: %1").arg(utils::errorText(e)));
        update({.status = PrinterConnectionStatus::error,
                .errorMessage = setText(QStringLiteral("Test beep failed: ") + formatError(utils::errorText(e)))});
        co_return false;
    }
}
