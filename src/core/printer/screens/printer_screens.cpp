// What the printers put on paper, for zerbano-screens: the kitchen ticket and the customer receipt
// drawn as pictures (the form a ticket with Arabic or other non-ASCII text takes), read back from
// the printer's ESC * bands, for India and the UAE.
#include "core/printer/bill_ticket.h"
#include "core/printer/kitchen_ticket.h"
#include "core/theme/app_colors.h"
#include "tools/screens/fixture/fixture_kitchen_orders.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QPainter>
#include <QWidget>

namespace {

// The dots of every ESC * 33 band (24 rows, 3 bytes a column, top row in the high bit) in
// `bytes`, one band under the other; text between bands is not drawn.
QImage paperOf(const QByteArray &bytes) {
    std::vector<std::pair<int, QByteArray>> bands;
    int width = 0;
    for (qsizetype at = bytes.indexOf("\x1b\x2a\x21"); at >= 0 && at + 5 <= bytes.size();
         at = bytes.indexOf("\x1b\x2a\x21", at)) {
        const int w = uchar(bytes[at + 3]) + 256 * uchar(bytes[at + 4]);
        if (at + 5 + qsizetype(3) * w > bytes.size()) break;
        bands.emplace_back(w, bytes.mid(at + 5, qsizetype(3) * w));
        width = std::max(width, w);
        at += 5 + qsizetype(3) * w;
    }
    QImage paper(std::max(width, 1), std::max(int(bands.size()) * 24, 1), QImage::Format_RGB32);
    paper.fill(Qt::white);
    for (size_t b = 0; b < bands.size(); ++b) {
        const auto &[w, dots] = bands[b];
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                for (int m = 0; m < 8; ++m)
                    if (uchar(dots[3 * x + k]) & (0x80 >> m)) paper.setPixel(x, int(b) * 24 + 8 * k + m, 0xFF000000);
    }
    return paper;
}

// The whole paper on the page's grey, at its printer's dots when they fit the page and scaled
// down to fit it otherwise, so a long receipt shows to its last line at the till's height and
// across a phone.
class PaperPage : public QWidget {
    Q_OBJECT
public:
    explicit PaperPage(QImage paper) : paper_(std::move(paper)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::surfaceLight());
        const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
        if (room.isEmpty() || paper_.isNull()) return;
        QSize shown = paper_.size();
        if (shown.width() > room.width() || shown.height() > room.height())
            shown.scale(room.size(), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(room.left() + (room.width() - shown.width()) / 2, room.top()), shown), paper_);
    }

private:
    static constexpr int kMargin = 16;
    QImage paper_;
};

QWidget *paperPage(const QImage &paper, const QString &name) {
    auto *page = new PaperPage(paper);
    page->setObjectName(name);
    return page;
}

// A dining order of three lines: one with a size, add-ons and a note, Arabic names in the UAE.
WaiterOrder kitchenOrder(FixtureRestaurant &r) {
    WaiterOrder order = fixtureKitchenOrders(r.country(), FixtureRestaurant::now(r.country())).back();
    order.items.clear();
    int n = 0;
    for (const MenuItem &m : r.menuItems()) {
        if (n == 3) break;
        if (n == 1 && m.variations.empty()) continue;
        WaiterOrderItem line;
        line.menuItemId = m.id;
        line.name = m.name;
        if (r.country() == QLatin1String("AE")) line.nameAr = m.nameAr;
        line.price = m.price;
        line.quantity = n == 0 ? 2 : 1;
        if (!m.variations.empty()) line.variationName = m.variations.back().name;
        if (!m.addOns.empty() && n == 1) line.addOns = {m.addOns.front()};
        if (n == 1) line.note = QStringLiteral("Less spicy");
        order.items.push_back(line);
        ++n;
    }
    return order;
}

const QList<QSize> kPaperSizes = {QSize(1366, 768), QSize(393, 851)};

}  // namespace

void registerPrinterScreens(screens::Registry &registry) {
    screens::Entry kot;
    kot.name = QStringLiteral("printer.kitchenTicket");
    kot.sizes = kPaperSizes;
    kot.build = [](screens::Context &c) -> QWidget * {
        WaiterOrder order = kitchenOrder(c.restaurant);
        QByteArray bytes;
        c.restaurant.runToEnd([](WaiterOrder o, RestaurantSettings s, QByteArray *out) -> QCoro::Task<> {
            std::vector<WaiterOrderItem> lines = o.items;
            *out = co_await kitchen_ticket::renderKotRaster(std::move(o), std::move(s), std::move(lines),
                                                            QStringLiteral("Main Hall"), {});
        }(order, c.restaurant.settings(), &bytes));
        return paperPage(paperOf(bytes), QStringLiteral("printer.kitchenTicket"));
    };
    registry.add(kot);

    screens::Entry receipt;
    receipt.name = QStringLiteral("printer.receipt");
    receipt.sizes = kPaperSizes;
    receipt.build = [](screens::Context &c) -> QWidget * {
        Bill bill = c.restaurant.bills().back();
        if (c.restaurant.country() != QLatin1String("AE"))
            for (BillItem &line : bill.items) line.nameAr.reset();
        QByteArray bytes;
        c.restaurant.runToEnd([](Bill b, RestaurantSettings s, QByteArray *out) -> QCoro::Task<> {
            *out = co_await bill_ticket::renderImage(std::move(b), std::move(s), 576, BillPrintOptions{});
        }(bill, c.restaurant.settings(), &bytes));
        return paperPage(paperOf(bytes), QStringLiteral("printer.receipt"));
    };
    registry.add(receipt);
}

#include "printer_screens.moc"
