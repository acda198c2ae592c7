/*
 * Gathers the ticket builders behind one set of static calls. Apart from the drawer pulse and its
 * test, the inline functions only forward: the generators move their by-value arguments on and
 * return the task they get, without awaiting it. billForPrint is the one that adds something,
 * placing the pulse before the bytes of generateBill.
 */
#pragma once

#include "core/printer/bill_ticket.h"
#include "core/printer/kitchen_ticket.h"
#include "core/printer/notice_slip.h"
#include "core/printer/report_ticket.h"
#include "core/printer/sticker_ticket.h"
#include "core/printer/z_report.h"

#include <QByteArray>
#include <QCoroTask>

// The byte streams of the customer bill and the kitchen tickets. Holds no state besides the
// process-wide caches (logo, right-to-left strips, printer profile).
class EscPosGenerator {
public:
    // ESC p 0 25 250: opens the cash drawer (pin 2, 50 ms on, 500 ms off).
    static QByteArray drawerPulse() { return QByteArray::fromHex("1b700019fa"); }
    // A bill that is neither a pre-bill nor a reprint and takes some cash.
    static bool shouldKickDrawer(const Bill &bill, bool preBill, bool reprint) {
        // A part-cash bill counts, since any cash portion above zero is enough, while a pre-bill
        // of the same bill gives false. The receipt copy is tested separately in billForPrint.
        return !preBill && !reprint && bill.cashPortion() > 0;
    }

    // A synchronous check, unlike the generators: it returns a plain bool and takes its arguments
    // by reference.
    static bool billPrintsNative(const Bill &bill, const RestaurantSettings &settings,
                                 const std::optional<QString> &parcelCustomerName,
                                 const std::optional<QString> &parcelToken) {
        return bill_ticket::printsNative(bill, settings, parcelCustomerName, parcelToken);
    }
    // This layer adds no drawer pulse here; a bill that should open the drawer goes through
    // billForPrint.
    static QCoro::Task<QByteArray> generateBill(Bill bill, RestaurantSettings settings, BillPrintOptions options) {
        return bill_ticket::generate(std::move(bill), std::move(settings), std::move(options));
    }
    // Goes straight to bill_ticket::generateNative without asking billPrintsNative, so that choice
    // is the caller's.
    static QCoro::Task<QByteArray> generateBillNative(Bill bill, RestaurantSettings settings,
                                                      BillPrintOptions options) {
        return bill_ticket::generateNative(std::move(bill), std::move(settings), std::move(options));
    }
    // The bill as it goes to the printer: the drawer pulse first when the bill takes cash.
    static QCoro::Task<QByteArray> billForPrint(Bill bill, RestaurantSettings settings, BillPrintOptions options);

    // The callee is a coroutine taking its arguments by value, so it keeps its own order and
    // settings while suspended and the caller's may go away.
    static QCoro::Task<QByteArray> generateKot(WaiterOrder order, RestaurantSettings settings,
                                               std::optional<QString> zoneName) {
        return kitchen_ticket::generateKot(std::move(order), std::move(settings), std::move(zoneName));
    }
    // Gives one StationSlip for each distinct station key, in the order the stations first appear;
    // an order without items still gives one slip, keyed KITCHEN.
    static QCoro::Task<QList<StationSlip>> generateStationKots(WaiterOrder order, RestaurantSettings settings,
                                                               std::optional<QString> zoneName) {
        return kitchen_ticket::generateStationKots(std::move(order), std::move(settings), std::move(zoneName));
    }

    // Takes the same header, lines, order text and title that generateNoticeSlip is given; the
    // cancelled flag and the time do not enter the check.
    static bool noticeNeedsRaster(const QString &header, const QList<NoticeLine> &lines, const QString &orderText,
                                  const QString &title) {
        return notice_slip::needsRaster(header, lines, orderText, title);
    }
    static QCoro::Task<QByteArray> generateNoticeSlip(RestaurantSettings settings, QString header,
                                                      QList<NoticeLine> lines, QString orderText, bool cancelled,
                                                      QString title, DateTime printedAt) {
        return notice_slip::generate(std::move(settings), std::move(header), std::move(lines), std::move(orderText),
                                     cancelled, std::move(title), printedAt);
    }
    static QCoro::Task<QByteArray> generateZReport(ZReportRequest request) {
        return z_report::generate(std::move(request));
    }
    static QCoro::Task<QByteArray> generateReportTicket(RestaurantSettings settings, QString period,
                                                        report_ticket::Rows rows, QString title, DateTime printedAt) {
        return report_ticket::generateReport(std::move(settings), std::move(period), std::move(rows),
                                             std::move(title), printedAt);
    }
    // Rows come first and settings second here, the reverse of generateReportTicket, and there is
    // no period or title to pass.
    static QCoro::Task<QByteArray> generateStockRequest(report_ticket::Rows rows, RestaurantSettings settings,
                                                        DateTime printedAt) {
        return report_ticket::generateStockRequest(std::move(rows), std::move(settings), printedAt);
    }
    static QCoro::Task<QByteArray> generateQrSticker(QString link, QString restaurantName, int seats,
                                                     RestaurantSettings settings, QString tableName, int tableNumber) {
        return sticker_ticket::generateQrSticker(std::move(link), std::move(restaurantName), seats,
                                                 std::move(settings), std::move(tableName), tableNumber);
    }
    // When the words are left out, a default set is passed on. Unlike generateQrSticker, it takes
    // no seat count or table.
    static QCoro::Task<QByteArray> generateParcelQrSticker(QString link, QString restaurantName,
                                                           RestaurantSettings settings,
                                                           sticker_ticket::OrderingStickerWords words = {}) {
        return sticker_ticket::generateParcelQrSticker(std::move(link), std::move(restaurantName),
                                                       std::move(settings), std::move(words));
    }
    static QCoro::Task<QByteArray> generateTestPage(RestaurantSettings settings, DateTime printedAt) {
        return sticker_ticket::generateTestPage(std::move(settings), printedAt);
    }
};
