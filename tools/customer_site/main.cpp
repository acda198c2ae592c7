// zerbano-customer-site: does on a zerbano-cloud server what the restaurant's customer site does.
// Without a command it places one web order and prints its id; "claim" claims a bill for a phone
// through the join link on the bill; "member" leaves a member's details; "cancel" calls an order off
// as its customer.
//
//   ZERBANO_CLOUD_SECRET=... zerbano-customer-site --url ws://127.0.0.1:8080 --restaurant <uid> \
//       --customer "Asha" --phone 9876543210 --address "12 Lake Road" --item "Biryani=180x2"
//   zerbano-customer-site claim --url ... --restaurant <uid> --bill <bill id> --phone 0501234567
//   zerbano-customer-site member --url ... --restaurant <uid> --phone 0501234567 --customer "Asha" \
//       --dob 1990-07-15 --address "12 Lake Road"
//   zerbano-customer-site cancel --url ... --restaurant <uid> --order <order id> --customer "Asha" \
//       --reason "Ordered twice"
//   zerbano-customer-site --url ... --link "https://<ordering host>/o/<uid>/t/12" --item "Tea=20"
//       (a printed link as scanned: a table's sticker orders for that table, a bill's join link claims)

#include "cloud/auth/identity_tokens.h"
#include "cloud/client/network/network_transport.h"
#include "tools/customer_site/join_link.h"
#include "tools/customer_site/printed_link.h"
#include "tools/customer_site/web_order.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// Exit status 2 marks a refusal before any connection is made; a timeout or a failed write ends
// with 1. Returning the status lets main write "return fail(...)" in one step.
int fail(const QString &text) {
    std::fprintf(stderr, "zerbano-customer-site: %s\n", qPrintable(text));
    return 2;
}

// "Name=price" or "Name=pricexqty"; none when malformed.
std::optional<customer_site::WebOrderLine> lineOf(const QString &text) {
    // The last '=' splits the line, so a name may hold one itself: "A=B=20" gives the name "A=B"
    // and the price 20.
    const int eq = text.lastIndexOf(QLatin1Char('='));
    // Refuses both a missing '=' (-1) and one with nothing before it (0).
    if (eq <= 0) return std::nullopt;
    customer_site::WebOrderLine line;
    line.name = text.left(eq).trimmed();
    QString rest = text.mid(eq + 1);
    // The search starts after the '=', so an 'x' in the name does no harm. "Biryani=180x2" leaves
    // "180x2" here: x is 3, the quantity is 2 and the price text becomes "180". Without an 'x' the
    // quantity keeps its default of 1.
    const int x = rest.indexOf(QLatin1Char('x'));
    bool ok = true;
    if (x >= 0) {
        line.quantity = rest.mid(x + 1).toLongLong(&ok);
        // An empty or fractional quantity ends here, as in "Tea=20x" or "Tea=20x1.5".
        if (!ok) return std::nullopt;
        rest = rest.left(x);
    }
    // Only the syntax is judged here: "-5" parses, and problemWith refuses the negative price
    // later when an order is placed.
    line.price = rest.toDouble(&ok);
    if (!ok) return std::nullopt;
    return line;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Places a web order on a zerbano-cloud server."));
    parser.addHelpOption();
    const QCommandLineOption url(QStringLiteral("url"), QStringLiteral("server address (ws://host:port)"), "URL");
    const QCommandLineOption restaurant(QStringLiteral("restaurant"), QStringLiteral("the restaurant's owner uid"), "UID");
    const QCommandLineOption secretFile(QStringLiteral("secret-file"),
                                        QStringLiteral("the server's token-signing secret file (else ZERBANO_CLOUD_SECRET)"),
                                        "FILE");
    // Shared by three uses: the name on a web order, the name of a member, and who called the
    // order off in a cancellation.
    const QCommandLineOption customer(QStringLiteral("customer"), QStringLiteral("customer name"), "NAME");
    const QCommandLineOption phone(QStringLiteral("phone"), QStringLiteral("customer phone"), "PHONE");
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("delivery address"), "TEXT");
    // May be repeated; each occurrence becomes one line of the order.
    const QCommandLineOption item(QStringLiteral("item"), QStringLiteral("a line, \"Name=price\" or \"Name=pricexqty\""),
                                  "LINE");
    const QCommandLineOption lat(QStringLiteral("lat"), QStringLiteral("drop point latitude"), "DEG");
    const QCommandLineOption lng(QStringLiteral("lng"), QStringLiteral("drop point longitude"), "DEG");
    const QCommandLineOption otp(QStringLiteral("otp"), QStringLiteral("delivery code"), "CODE");
    const QCommandLineOption pin(QStringLiteral("pin"), QStringLiteral("pickup PIN"), "PIN");
    const QCommandLineOption payment(QStringLiteral("payment"), QStringLiteral("payment method (none: COD)"), "METHOD");
    const QCommandLineOption charge(QStringLiteral("delivery-charge"), QStringLiteral("delivery charge"), "AMOUNT");
    const QCommandLineOption pickup(QStringLiteral("pickup"), QStringLiteral("the customer collects it"));
    const QCommandLineOption bill(QStringLiteral("bill"), QStringLiteral("claim: the claimed bill's id"), "ID");
    const QCommandLineOption dob(QStringLiteral("dob"), QStringLiteral("member: date of birth, YYYY-MM-DD"), "DATE");
    const QCommandLineOption orderId(QStringLiteral("order"), QStringLiteral("cancel: the order's id"), "ID");
    const QCommandLineOption reason(QStringLiteral("reason"), QStringLiteral("cancel: why the customer calls it off"),
                                    "TEXT");
    const QCommandLineOption printed(QStringLiteral("link"),
                                     QStringLiteral("a printed link as scanned (table sticker, join link, delivery or "
                                                    "parcel code); it names the restaurant"),
                                     "URL");
    const QCommandLineOption timeZone(QStringLiteral("time-zone"),
                                      QStringLiteral("the restaurant's zone, e.g. Asia/Dubai (none: its region's)"),
                                      "ZONE");
    const QCommandLineOption business(QStringLiteral("business"),
                                      QStringLiteral("the business under the owner (none: the main one)"), "ID");
    parser.addOptions({url, restaurant, secretFile, customer, phone, address, item, lat, lng, otp, pin, payment,
                       charge, pickup, bill, dob, orderId, reason, business, timeZone, printed});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("\"claim\", \"member\" or \"cancel\"; none places a web order"), "[command]");
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);
    const QStringList commands = parser.positionalArguments();
    // Stays empty when no command is given, which later means placing a web order.
    QString command = commands.value(0);
    std::optional<customer_site::PrintedLink> scanned;
    if (parser.isSet(printed)) {
        // The link is read before the command is checked because a join link can supply the
        // command.
        scanned = customer_site::readPrintedLink(parser.value(printed));
        if (!scanned) return fail(QStringLiteral("\"%1\" is not a link the restaurant prints").arg(parser.value(printed)));
        // Only fills in a missing command: a join link given with "member" still runs "member".
        if (scanned->kind == customer_site::PrintedLink::Kind::join && command.isEmpty()) command = QStringLiteral("claim");
    }
    if (commands.size() > 1 || (!command.isEmpty() && command != QLatin1String("claim") &&
                                command != QLatin1String("member") && command != QLatin1String("cancel")))
        return fail(QStringLiteral("the command is \"claim\", \"member\", \"cancel\" or none"));

    // A link carries the restaurant's key, so it can stand in for --restaurant; the server address
    // has no such substitute.
    if (!parser.isSet(url) || (!parser.isSet(restaurant) && !scanned))
        return fail(QStringLiteral("--url and --restaurant (or --link) are needed"));
    // The environment is the fallback: a secret file, when named, replaces this value even if the
    // file turns out empty, and the check below then refuses to go on.
    QByteArray secret = qgetenv("ZERBANO_CLOUD_SECRET");
    if (parser.isSet(secretFile)) {
        QFile file(parser.value(secretFile));
        if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        // Trimmed because a newline at the end of the file would otherwise become part of the
        // signing key.
        secret = file.readAll().trimmed();
    }
    if (secret.isEmpty()) return fail(QStringLiteral("no signing secret (--secret-file or ZERBANO_CLOUD_SECRET)"));

    // With a link, both the restaurant and the business come from it, and --restaurant and
    // --business are not consulted.
    const QString uid = scanned ? scanned->restaurantKey : parser.value(restaurant);
    const std::optional<QString> root =
        customer_site::restaurantRoot(uid, scanned ? scanned->businessId : parser.value(business));
    // Only a join link names a bill; with another kind of link, "claim" still takes the id from
    // --bill.
    const QString billId = scanned && scanned->kind == customer_site::PrintedLink::Kind::join ? scanned->billId
                                                                                             : parser.value(bill);
    // Must come before the dispatch below, which dereferences root without asking again.
    if (!root) return fail(QStringLiteral("the restaurant or business id cannot name a document"));
    if (command == QLatin1String("claim") && (billId.isEmpty() || parser.value(phone).trimmed().isEmpty()))
        return fail(QStringLiteral("claim needs --bill (or a join link) and --phone"));
    // The member's document is named by the digits of the phone, so a phone without digits leaves
    // nothing to write to.
    if (command == QLatin1String("member") && customer_site::memberDocumentId(parser.value(phone)).isEmpty())
        return fail(QStringLiteral("member needs --phone"));
    if (command == QLatin1String("cancel") && !customer_site::isDocumentId(parser.value(orderId)))
        return fail(QStringLiteral("cancel needs --order with an order id"));

    // The order is filled whatever the command, so an unreadable --item or number stops a claim or
    // a cancellation too. Only the check by problemWith is kept for placing an order.
    customer_site::WebOrder order;
    order.customerName = parser.value(customer);
    order.customerPhone = parser.value(phone);
    order.address = parser.value(address);
    // A parcel code means the customer collects, so it has the same effect as --pickup and no
    // address is asked for.
    order.pickup = parser.isSet(pickup) || (scanned && scanned->kind == customer_site::PrintedLink::Kind::parcel);
    // A number above zero turns the order into a dine-in one, in the checks as well as in the
    // stored document.
    if (scanned && scanned->kind == customer_site::PrintedLink::Kind::table) order.tableNumber = scanned->tableNumber;
    for (const QString &text : parser.values(item)) {
        const auto line = lineOf(text);
        if (!line) return fail(QStringLiteral("cannot read the item \"%1\"").arg(text));
        order.lines.push_back(*line);
    }
    // One flag serves three conversions, and each runs only while it is still true. With --lat abc
    // --lng 77, the longitude is skipped; converting it would set the flag back to true and hide
    // the bad latitude.
    bool ok = true;
    if (parser.isSet(lat)) order.latitude = parser.value(lat).toDouble(&ok);
    if (ok && parser.isSet(lng)) order.longitude = parser.value(lng).toDouble(&ok);
    if (ok && parser.isSet(charge)) order.deliveryCharge = parser.value(charge).toDouble(&ok);
    if (!ok) return fail(QStringLiteral("a number option is not a number"));
    // Set only when given, so that an absent option stays "none" in the order instead of becoming
    // an empty string.
    if (parser.isSet(otp)) order.deliveryOtp = parser.value(otp);
    if (parser.isSet(pin)) order.pickupPin = parser.value(pin);
    if (parser.isSet(payment)) order.paymentMethod = parser.value(payment);
    if (parser.isSet(timeZone)) {
        // Checked here because zoneNamed quietly falls back to the region's zone for an unknown
        // name, and a typing error would then go unnoticed.
        if (!QTimeZone(parser.value(timeZone).toLatin1()).isValid())
            return fail(QStringLiteral("unknown time zone \"%1\"").arg(parser.value(timeZone)));
        order.timeZone = parser.value(timeZone);
    }
    // placeWebOrderAt makes the same check, but finding the problem here gives the answer without
    // waiting for a connection.
    if (command.isEmpty())
        if (const auto problem = customer_site::problemWith(order)) return fail(*problem);
    cloud::NetworkOptions options;
    options.url = QUrl(parser.value(url));
    // The token is minted here from the secret, for the restaurant's uid, so no sign-in step comes
    // first.
    const QString token = cloud::auth::IdentityTokens(secret).mintIdToken(uid, {});
    // Held here as well as handed to Firestore, because main still needs it to see when the
    // connection is up and to stop it at the end.
    auto link = std::make_shared<cloud::NetworkTransport>(options, token);
    cloud::Firestore db = cloud::Firestore::connect(link, QString());
    link->start();

    // Starts as failure and becomes 0 only after a write has succeeded, so an end by timeout
    // reports 1.
    int code = 1;
    // The 20 seconds cover connecting and writing together, since the timer starts before the
    // connection is up.
    QTimer::singleShot(20'000, &app, [&] {
        std::fprintf(stderr, "zerbano-customer-site: no answer from %s\n", qPrintable(parser.value(url)));
        app.exit(1);
    });
    // The coroutine captures nothing and takes its values by copy, so they live in its frame
    // across the wait. The pointer to code stays valid because main remains in app.exec() until
    // the loop is told to exit.
    auto place = [](cloud::Firestore db, QString root, QString uid, customer_site::WebOrder order,
                    int *code) -> QCoro::Task<> {
        // dispatch drops the returned task, so an exception that escaped would reach nobody and
        // the program would sit until the timeout. Catching it here turns it into a message and a
        // status.
        try {
            const QString id = co_await customer_site::placeWebOrderAt(db, root, uid, order);
            std::printf("%s\n", qPrintable(id));
            *code = 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "zerbano-customer-site: %s\n", e.what());
            *code = 1;
        }
        // Has an effect only while the event loop runs, which is why the work is started from a
        // timer inside app.exec() and not straight from main.
        QCoreApplication::exit(*code);
    };
    // Shared ending for the writes that return no id: it takes the task already under way, waits
    // for it and prints the text given as done. An error raised inside the task surfaces at the
    // co_await, within the try.
    auto join = [](QCoro::Task<> writing, QString done, int *code) -> QCoro::Task<> {
        try {
            co_await std::move(writing);
            std::printf("%s\n", qPrintable(done));
            *code = 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "zerbano-customer-site: %s\n", e.what());
            *code = 1;
        }
        QCoreApplication::exit(*code);
    };
    // Capturing by reference is fine because these locals of main outlive the event loop that
    // calls this.
    const auto dispatch = [&] {
        if (command == QLatin1String("claim")) {
            join(customer_site::placeClaim(db, *root, billId, parser.value(phone)), billId, &code);
        } else if (command == QLatin1String("cancel")) {
            join(customer_site::cancelWebOrder(db, *root, parser.value(orderId), parser.value(customer),
                                               parser.value(reason)),
                 parser.value(orderId), &code);
        } else if (command == QLatin1String("member")) {
            // Filled by position, so the order must follow the fields of JoinMember: phone, name,
            // date of birth, address.
            const customer_site::JoinMember member{parser.value(phone), parser.value(customer), parser.value(dob),
                                                   parser.value(address)};
            join(customer_site::placeMember(db, *root, member), customer_site::memberDocumentId(member.phone), &code);
        } else {
            // Reached with an empty command only, since unknown ones were refused above.
            place(db, *root, uid, order, &code);
        }
    };
    // The restaurant's zone is read before an order is written: start once the server answers.
    QTimer online;
    // Polls every 20 ms for the connection; the single-shot timer above bounds the wait.
    online.setInterval(20);
    QObject::connect(&online, &QTimer::timeout, &app, [&] {
        if (!link->isOnline()) return;
        // Stopped before dispatching so the work starts once. Another tick would place a second
        // order, as each placing makes a new id.
        online.stop();
        dispatch();
    });
    online.start();
    app.exec();
    // The status returned is code, not the result of app.exec(); the coroutines and the timeout
    // keep the two in step.
    link->stop();
    return code;
}
