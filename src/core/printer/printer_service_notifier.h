#pragma once

#include "core/printer/notice_slip.h"
#include "core/printer/print_conn.h"
#include "core/printer/printer_state.h"
#include "core/printer/report_ticket.h"
#include "core/printer/sticker_ticket.h"
#include "core/printer/z_report.h"
#include "core/state/state_notifier.h"
#include "core/utils/result.h"
#include "models/bill.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// A kitchen ticket the printers took, or one whose send broke after some bytes went out: it may be
// on paper, so nothing sends it again by itself. A ticket surely not printed is a failure.
enum class KotPrint { printed, maybeOnPaper };

// The options of one send; see sendData.
struct SendOptions {
    const PrintConn *target = nullptr;  // none: the default printer
    bool allowBrisk = false;
    bool reliable = false;
    bool probe = false;  // ignores the cool-off (test page, buzzer test)
    std::shared_ptr<WriteFlags> flags{};
};

// The one printing service: the main printer, the kitchen station printers, the write path
// every ticket goes through, and the print operations. Nothing here throws to its caller: a print
// answers a Result whose failure carries the short message for the screen.
class PrinterServiceNotifier : public state::StateNotifier<PrinterState> {
public:
    // Bounds of the send path.
    static constexpr int64_t kChainWaitMs = 75'000;
    static constexpr int64_t kWriteBoundMs = 60'000;
    static constexpr int64_t kCoolOffMs = 25'000;
    static constexpr int64_t kKeepAliveMs = 20'000;
    static constexpr int64_t kProbeMs = 6'000;
    static constexpr int64_t kResumeRetryMs = 20'000;
    static constexpr int64_t kPrinterListMs = 5'000;
    static constexpr int64_t kSlipGapMs = 350;

    // The loyalty join link a normal bill prints as a QR; none where loyalty gives none.
    using JoinLinkFor = std::function<std::optional<QString>(const Bill &, const RestaurantSettings &)>;

    // Starts restoring the saved printers at once (unless `restore` is false, for tests). A fresh
    // bill prints the QR of `joinLinkFor` when it gives a link.
    explicit PrinterServiceNotifier(PrinterLinks links, bool restore = true, JoinLinkFor joinLinkFor = {});
    ~PrinterServiceNotifier() override;

    // --- state and the send path ---
    bool canPrint() const { return hasMain() || !kotConns_.empty(); }
    bool hasMain() const { return wifiConn_ || sppConn_ || usbConn_ || leConn_; }
    bool usesNetworkPrinter() const;
    // Main printer, in the order the send path takes it (classic, queue, network); null when none.
    const PrintConn *mainConn() const;
    QCoro::Task<bool> sendData(QByteArray bytes, SendOptions options = {});
    PrinterConnectionStatus failStatus(bool keepConnected) const;

    // --- connections ---
    QCoro::Task<> autoReconnect();
    QCoro::Task<> retryAutoConnect();
    QCoro::Task<> reconnectIfIdle();
    QCoro::Task<> startScan();
    QCoro::Task<> stopScan();
    QCoro::Task<bool> connectWifiPrinter(QString host, int port);
    QCoro::Task<bool> connectClassicPrinter(QString address, QString name);
    QCoro::Task<bool> connectUsbPrinter(QString printerName);
    // A Bluetooth LE scan result as the main printer (a tapped row of the device list).
    QCoro::Task<bool> connectLePrinter(std::shared_ptr<LePrinterDevice> device);
    QCoro::Task<> disconnect();
    QCoro::Task<bool> connectKotPrinter(std::shared_ptr<LePrinterDevice> device, QString station);
    QCoro::Task<bool> connectMainKotPrinter(QString station);
    QCoro::Task<bool> connectUsbKotPrinter(QString printerName, QString station);
    QCoro::Task<bool> connectWifiKotPrinter(QString host, int port, QString station);
    QCoro::Task<> disconnectKotPrinter(QString station);
    QCoro::Task<QList<PairedPrinter>> pairedClassicPrinters();
    QCoro::Task<QStringList> listUsbPrinters();
    QString printerDiagnostics() const;
    // This system finds no raw LE channels by sweeping: always empty.
    QCoro::Task<QStringList> sweepPrintChannels() { co_return QStringList{}; }
    // Desktops have no per-application permission page; nothing to open.
    QCoro::Task<> openPermissionSettings() { co_return; }

    // --- bills and kitchen tickets ---
    QCoro::Task<utils::Result<>> printBill(Bill bill, RestaurantSettings settings, QStringList loyaltyLines = {},
                                           std::optional<QString> parcelCustomerName = std::nullopt,
                                           std::optional<QString> parcelToken = std::nullopt, bool preBill = false,
                                           bool reprint = false, bool receiptCopy = false);
    static bool kitchenTicketsAreRouted(const RestaurantSettings &settings) { return !settings.kotPrinters.empty(); }
    QCoro::Task<utils::Result<KotPrint>> printKot(WaiterOrder order, RestaurantSettings settings,
                                                  std::optional<QString> zoneName = std::nullopt);
    // The connection that takes a slip of `station` (none for the whole ticket); null: the default.
    const PrintConn *kotConnFor(const std::optional<QString> &station) const;

    // --- other tickets ---
    QCoro::Task<utils::Result<>> printKotNotice(WaiterOrder order, RestaurantSettings settings, bool cancelled,
                                                std::vector<WaiterOrderItem> added = {},
                                                std::vector<WaiterOrderItem> removed = {});
    QCoro::Task<utils::Result<>> printZReport(ZReportRequest request);
    QCoro::Task<utils::Result<>> printReportTicket(RestaurantSettings settings, QString period,
                                                   report_ticket::Rows rows, QString title);
    QCoro::Task<utils::Result<>> printStockRequest(report_ticket::Rows rows, RestaurantSettings settings);
    QCoro::Task<utils::Result<>> printQrSticker(QString link, QString restaurantName, int seats,
                                                RestaurantSettings settings, QString tableName, int tableNumber);
    QCoro::Task<utils::Result<>> printParcelQrSticker(QString link, QString restaurantName, RestaurantSettings settings,
                                                      sticker_ticket::OrderingStickerWords words = {});
    QCoro::Task<utils::Result<>> printTestPage(RestaurantSettings settings);
    QCoro::Task<bool> testBeep();

    // Tests: forget every cool-off of the process.
    static void resetCoolOffForTests();
    QStringList kotStations() const;

protected:
    void dispose() override;

private:
    struct JobDone;

    QCoro::Task<bool> writeToConn(PrintConn conn, QByteArray bytes, std::shared_ptr<WriteFlags> flags, Pace pace,
                                  std::shared_ptr<LinkAbort> abort);
    QCoro::Task<bool> writeClassic(PrintConn conn, QByteArray bytes, std::shared_ptr<WriteFlags> flags, Pace pace);
    QCoro::Task<bool> writeLe(PrintConn conn, QByteArray bytes, Pace pace);
    QCoro::Task<bool> writeNetwork(PrintConn conn, QByteArray bytes, std::shared_ptr<WriteFlags> flags,
                                   std::shared_ptr<LinkAbort> abort);
    QCoro::Task<bool> printRawOffMain(QString printerName, QByteArray bytes);
    // Cuts a write that outlived its bound so the next job on the key cannot interleave with it.
    void dropStuckLink(const PrintConn &conn, const QString &key);

    void startSppKeepAlive();
    void stopSppKeepAlive();
    void scheduleKeepAlive();
    void dropClassicMain();
    void dropLeMain();
    void setMainConn(std::optional<PrintConn> wifi, std::optional<PrintConn> spp, std::optional<PrintConn> usb);
    QStringList countersList() const;
    void putKotConn(const QString &station, PrintConn conn);
    QCoro::Task<> storeKotEntry(KotPrinter entry);
    // Saves the new main printer and shows it connected.
    QCoro::Task<bool> storeMain(QString address, QString name, QString type);
    bool hasCounterTarget() const;
    // The frame of the small tickets: refuse without a printer, build, send, settle the status.
    struct TicketRules {
        QString failurePrefix;              // before the error text of a thrown error
        bool errorOnThrow = true;           // false: a thrown error settles like a failed send
        std::optional<QString> sendFailed;  // the message of a send that returned false
    };
    QCoro::Task<utils::Result<>> printTicket(std::function<QCoro::Task<QByteArray>()> build, SendOptions options,
                                             TicketRules rules);
    // Whether a network printer answers at `host`:`port` within kProbeMs (never without a network).
    QCoro::Task<bool> reaches(QString host, int port);
    // Connects an LE printer and picks its write channel; none when that fails.
    QCoro::Task<std::optional<PrintConn>> openLeDevice(std::shared_ptr<LePrinterDevice> device);
    void update(const PrinterState::Changes &changes) { setState(state().copyWith(changes)); }

    PrinterLinks links_;
    JoinLinkFor joinLinkFor_;
    std::optional<PrintConn> wifiConn_, sppConn_, usbConn_, leConn_;
    std::vector<std::pair<QString, PrintConn>> kotConns_;  // in insertion order
    QStringList routedToMain_;
    std::map<QString, std::shared_ptr<JobDone>> chains_;
    std::map<QString, std::shared_ptr<LinkAbort>> runningWrites_;
    QStringList droppedLe_;  // LE keys whose stuck link was cut; the next job connects again
    uint64_t keepAliveTimer_ = 0;
    bool keepAliveOn_ = false;
    bool scanning_ = false;
    std::optional<int64_t> lastResumeRetryMs_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
