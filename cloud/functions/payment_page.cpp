/*
 * Builds and answers the small HTML pages on which a printer order is shown and marked as paid. A
 * request enters through handle(), which checks in turn that the page is switched on, that the
 * caller's address is a loopback one and that the id is plain, and then goes to show() for a GET
 * or pay() for a POST. Both load the order afresh, so nothing is kept between the two requests.
 * Answers are pages made by page(), apart from the plain 404 errors for a path or method that is
 * not served.
 */
#include "cloud/functions/payment_page.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/functions/printer_shop.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/number_format.h"

#include <QHostAddress>
#include <QUrl>

namespace cloud::functions {

namespace {

const QString kPrefix = QStringLiteral("/pay/");

bool fromThisMachine(const QString &address) {
    QHostAddress host(address);
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    if (mapped) host = QHostAddress(v4);
    return !host.isNull() && host.isLoopback();
}

// A browser posting from another site names it; the page's own form names this machine.
bool sameMachineOrigin(const QByteArray &origin) {
    if (origin.isEmpty()) return true;
    // An Origin of "null", which browsers send for a sandboxed page, parses to a URL without a
    // host and so is refused.
    const QUrl url(QString::fromLatin1(origin));
    return url.host() == QLatin1String("localhost") || fromThisMachine(url.host());
}

// The title is escaped here but the body goes in as markup, so callers must escape the stored text
// they put in it. One two-argument arg() call fills both, so a "%2" inside the title is not filled
// in again.
web::Response page(int status, const QString &title, const QString &body) {
    const QString html = QStringLiteral(
                             "<!doctype html><html><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                             "<title>%1</title><style>"
                             "body{font-family:sans-serif;background:#101418;color:#eef2f5;margin:0;padding:32px 16px}"
                             "main{max-width:420px;margin:0 auto;background:#1b2127;border-radius:16px;padding:24px}"
                             "h1{font-size:20px;margin:0 0 16px}p{margin:8px 0;color:#b8c2cc}"
                             ".amount{font-size:32px;font-weight:700;color:#3ddc84;margin:16px 0}"
                             "button{width:100%;padding:14px;font-size:18px;font-weight:700;border:0;"
                             "border-radius:10px;background:#3ddc84;color:#101418;cursor:pointer}"
                             ".note{font-size:12px;margin-top:16px}</style></head><body><main>"
                             "<h1>%1</h1>%2</main></body></html>")
                             .arg(title.toHtmlEscaped(), body);
    return web::Response{status, "text/html; charset=utf-8", html.toUtf8()};
}

web::Response refusal(int status, const QString &text) {
    return page(status, QStringLiteral("Zerbano payment"), QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
}

QString amountText(const QVariantMap &order) {
    return fmt::currency(order.value(QStringLiteral("amount")).toDouble(), QStringLiteral("₹"), 2,
                         fmt::Grouping::Indian);
}

}  // namespace

// PrinterShop::paymentLink() asks this too, so a link to this page is handed out only while
// handle() would answer it.
bool PaymentPage::serves() const {
    return context_.settings.ownPaymentPage && context_.settings.paymentPageUrl.isEmpty();
}

QString PaymentPage::linkFor(const QString &orderId) const {
    // kPrefix brings its own leading slash, so a base ending in one or more slashes loses them all
    // first.
    QString base = context_.settings.publicBaseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + kPrefix + orderId;
}

web::Response PaymentPage::handle(const web::Request &request) {
    if (!serves() || !request.path.startsWith(kPrefix))
        return web::Response::error(404, QStringLiteral("not-found"), QStringLiteral("no such endpoint"));
    if (!fromThisMachine(request.remoteAddress)) {
        logLine(QStringLiteral("[Functions] payment page refused to %1").arg(request.remoteAddress));
        return refusal(403, QStringLiteral("This payment page only opens on the server's own machine."));
    }
    // The whole rest of the path is taken, further slashes included, so it has to pass isPlainId
    // before it becomes part of a document path.
    const QString orderId = request.path.mid(kPrefix.size());
    if (!isPlainId(orderId)) return refusal(404, QStringLiteral("No such order."));
    if (request.method == "GET") return show(orderId);
    if (request.method == "POST") {
        if (!sameMachineOrigin(request.header("origin")))
            return refusal(403, QStringLiteral("This payment can only be made from its own page."));
        return pay(orderId);
    }
    return web::Response::error(404, QStringLiteral("not-found"), QStringLiteral("no such endpoint"));
}

web::Response PaymentPage::show(const QString &orderId) {
    const auto order = server_docs::get(context_.engine, PrinterShop::orderPath(orderId));
    if (!order) return refusal(404, QStringLiteral("No such order."));
    const QVariantMap &o = order->data;
    const QString status = o.value(QStringLiteral("status")).toString();
    QString body = QStringLiteral("<p>%1 &times; %2</p><div class=\"amount\">%3</div>")
                       .arg(o.value(QStringLiteral("productName")).toString().toHtmlEscaped())
                       .arg(o.value(QStringLiteral("quantity")).toLongLong())
                       .arg(amountText(o).toHtmlEscaped());
    // An order in another state gets its status as text and no button. pay() checks the status
    // again, since this page may have stayed open while the order changed.
    if (status == QLatin1String("pending")) {
        body += QStringLiteral("<form method=\"post\" action=\"%1%2\"><button type=\"submit\">Pay %3</button></form>")
                    .arg(kPrefix, orderId, amountText(o).toHtmlEscaped());
        body += QStringLiteral("<p class=\"note\">Test payment page of this server: no money is taken.</p>");
    } else {
        body += QStringLiteral("<p>This order is %1.</p>").arg(status.toHtmlEscaped());
    }
    return page(200, QStringLiteral("Pay for your printer order"), body);
}

web::Response PaymentPage::pay(const QString &orderId) {
    const QString path = PrinterShop::orderPath(orderId);
    const auto order = server_docs::get(context_.engine, path);
    if (!order) return refusal(404, QStringLiteral("No such order."));
    if (order->data.value(QStringLiteral("status")).toString() != QLatin1String("pending"))
        return refusal(409, QStringLiteral("This order can no longer be paid."));
    try {
        // Only over the pending order just read: a cancel or a second payment in between fails.
        server_docs::commit(context_.engine,
                            {server_docs::updateWrite(path,
                                                      {{QStringLiteral("status"), QStringLiteral("paid")},
                                                       {QStringLiteral("paidAtMs"),
                                                        qint64(Clock::instance().nowMicros() / 1000)}},
                                                      Precondition::atVersion(order->version))});
    } catch (const Error &e) {
        // Losing the race is answered just like an order found already paid, with 409 and no
        // retry; other errors go on to the caller.
        if (e.code() != ErrorCode::FailedPrecondition) throw;
        return refusal(409, QStringLiteral("This order can no longer be paid."));
    }
    logLine(QStringLiteral("[Functions] printer order %1 paid on the test payment page").arg(orderId));
    // The amount comes from the copy read before the write; the version check means that copy was
    // still the current order.
    return page(200, QStringLiteral("Payment received ✓"),
                QStringLiteral("<div class=\"amount\">%1</div><p>Your order shows as PAID in \"My Orders\". "
                               "You can close this page.</p>")
                    .arg(amountText(order->data).toHtmlEscaped()));
}

}  // namespace cloud::functions
