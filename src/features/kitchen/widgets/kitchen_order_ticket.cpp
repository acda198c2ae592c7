#include "features/kitchen/widgets/kitchen_order_ticket.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/widget_task.h"
#include "features/kitchen/kitchen_messages.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/ticket_actions.h"
#include "features/kitchen/ticket_model.h"
#include "features/kitchen/widgets/kitchen_style.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/voice_note_player.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace features::kitchen {

namespace {

const QColor kRed = QColor::fromRgba(0xFFEF4444);
const QColor kOrange = QColor::fromRgba(0xFFFB923C);
const QColor kTeal = QColor::fromRgba(0xFF14B8A6);
const QColor kCyan = QColor::fromRgba(0xFF22D3EE);
const QColor kGreen = QColor::fromRgba(0xFF34D399);

QString trimmed(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

QLabel *banner(const QString &text, const QString &background, QWidget *parent, const QString &textColour = "#FFFFFF") {
    auto *label = kitchenLabel(text, 12, true, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("QLabel{background:%1;color:%2;border-radius:8px;padding:6px;}").arg(background, textColour));
    return label;
}

QToolButton *squareButton(Icon::Name glyph, const QColor &colour, const QString &what, const QString &name,
                          QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Icon::icon(glyph, colour, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(what);
    button->setAccessibleName(what);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString iconGlyph(ActionIcon icon) {
    switch (icon) {
        case ActionIcon::flame:
            return QStringLiteral("🔥 ");
        case ActionIcon::check:
            return QStringLiteral("✔ ");
        case ActionIcon::bell:
            return QStringLiteral("🛎 ");
        case ActionIcon::storefront:
            return QStringLiteral("🏪 ");
        case ActionIcon::scooter:
            return QStringLiteral("🛵 ");
        case ActionIcon::none:
            break;
    }
    return {};
}

}  // namespace

KitchenOrderTicket::KitchenOrderTicket(const WaiterOrder &order, QWidget *parent)
    : QFrame(parent),
      order_(order),
      watcher_(new state::ProviderWatcher(this, [this] { refreshPrintButton(); })),
      body_(new QVBoxLayout(this)) {
    setObjectName(names::ticket);
    body_->setContentsMargins(12, 12, 12, 12);
    body_->setSpacing(8);
    parts_ =
        std::make_unique<widgets::KeyedRows<QString, Part>>(body_, [this](const Part &part) { return make(part); });
    redraw();
}

KitchenOrderTicket::~KitchenOrderTicket() = default;

void KitchenOrderTicket::setOrder(const WaiterOrder &order) {
    if (order == order_) return;
    order_ = order;
    redraw();
}

void KitchenOrderTicket::tick() {
    pulseOn_ = !pulseOn_;
    refreshPill();
}

std::vector<std::pair<QString, KitchenOrderTicket::Part>> KitchenOrderTicket::parts() const {
    std::vector<std::pair<QString, Part>> out;
    auto add = [&out](const QString &kind, QStringList shows = {}) {
        out.push_back({kind, Part{kind, -1, std::move(shows), std::nullopt}});
    };
    if (order_.status == OrderStatus::cancelled) add(QStringLiteral("void"));
    if (order_.isRush) add(QStringLiteral("rush"));
    if (order_.isParcel()) add(QStringLiteral("parcel"));
    if (order_.orderType == QLatin1String("Delivery"))
        add(QStringLiteral("delivery"),
            {deliveryBannerTitle(order_), order_.isPickup ? QStringLiteral("pickup") : QString(),
             trimmed(order_.customerPhone), trimmed(order_.deliveryAddress),
             openableMapsUrl(order_).value_or(QString()), riderLine(order_).value_or(QString()),
             watcher_->read(kitchenHooksProvider).assignRider ? QStringLiteral("assign") : QString()});
    const TicketTitle title = ticketTitle(order_);
    add(QStringLiteral("header"),
        {title.text, title.small ? QStringLiteral("small") : QString(), title.seat.value_or(QString()),
         zoneChipText(order_, watcher_->read(tableNumberToZoneNameProvider)).value_or(QString()),
         order_.isRush ? QStringLiteral("rush") : QString()});
    add(QStringLiteral("meta"), {metaLine(order_)});
    if (const std::optional<Progress> progress = ticketProgress(order_))
        add(QStringLiteral("progress"),
            {progress->caption, QString::number(progress->percent), QString::number(progress->fraction, 'g', 17),
             QString::number(int(progress->colour)), progress->complete ? QStringLiteral("complete") : QString()});
    const QStringList voice{
        order_.voiceRecordingUrl.value_or(QString()),
        order_.voiceRecordingDurationMs ? QString::number(*order_.voiceRecordingDurationMs) : QString(),
        voiceLabel(order_)};
    if (voiceOnly(order_)) {
        add(QStringLiteral("voiceOnly"), voice);
    } else {
        const QString serving = servingMode(order_) ? QStringLiteral("serving") : QString();
        for (int i = 0; i < int(order_.items.size()); ++i)
            out.push_back({QStringLiteral("line.%1").arg(i),
                           Part{QStringLiteral("line"), i, {serving}, order_.items[size_t(i)]}});
        if (!trimmed(order_.voiceRecordingUrl).isEmpty() ||
            (order_.voiceRecordingUrl && !order_.voiceRecordingUrl->isEmpty()))
            add(QStringLiteral("voice"), voice);
    }
    if (const QString note = trimmed(order_.note); !note.isEmpty()) add(QStringLiteral("note"), {note});
    add(QStringLiteral("divider"));
    const TicketAction action = ticketAction(order_);
    add(QStringLiteral("action"),
        {action.label, QString::number(int(action.kind)), action.colour.name(QColor::HexArgb),
         QString::number(int(action.icon)), action.target ? QString::number(int(*action.target)) : QString(),
         action.dim ? QStringLiteral("dim") : QString()});
    return out;
}

void KitchenOrderTicket::redraw() {
    const Outline outline = ticketOutline(order_);
    setStyleIfChanged(this, QStringLiteral("QFrame#%1{background:%2;border:%3px solid %4;border-radius:14px;}")
                                .arg(names::ticket, kitchenCss(kitchenCard()),
                                     QString::number(outline.width <= 1.0 ? 1 : 2), kitchenCss(outline.colour)));
    // Only the parts whose texts changed are drawn again: a playing voice note, the lines not
    // tapped and the buttons stay as they are.
    parts_->sync(parts());
    refreshPrintButton();
    refreshPill();
}

QWidget *KitchenOrderTicket::make(const Part &part) {
    const QString &kind = part.kind;
    if (kind == QLatin1String("void")) return banner(QStringLiteral("✖ VOID · DO NOT MAKE"), kitchenCss(kRed), this);
    if (kind == QLatin1String("rush"))
        return banner(QStringLiteral("🔥 RUSH ORDER 🔥"), QStringLiteral("rgba(239,68,68,0.25)"), this,
                      QStringLiteral("#FCA5A5"));
    if (kind == QLatin1String("parcel"))
        return banner(QStringLiteral("📦 PACK FOR TAKEAWAY · CALL AT PICKUP"),
                      QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #FB923C,stop:1 #FBBF24)"), this,
                      QStringLiteral("#1A1A1A"));
    if (kind == QLatin1String("delivery")) return deliveryBox();
    if (kind == QLatin1String("header")) return header();
    if (kind == QLatin1String("meta")) return kitchenLabel(metaLine(order_), 11, false, this, kitchenDim());
    if (kind == QLatin1String("progress")) return progressRow();
    if (kind == QLatin1String("voiceOnly")) {
        auto *box = new QFrame(this);
        box->setStyleSheet(QStringLiteral("QFrame{background:rgba(255,255,255,0.05);border-radius:8px;}"));
        auto *col = new QVBoxLayout(box);
        col->addWidget(kitchenLabel(QStringLiteral("〰 Voice instruction only"), 12, true, box));
        col->addWidget(
            kitchenLabel(QStringLiteral("No menu items — tap play to hear waiter"), 11, false, box, kitchenDim()));
        col->addWidget(voicePlayer());
        return box;
    }
    if (kind == QLatin1String("line")) return lineRow(part.index);
    if (kind == QLatin1String("voice")) return voicePlayer();
    if (kind == QLatin1String("note"))
        return banner(QStringLiteral("📝 ") + trimmed(order_.note), QStringLiteral("rgba(251,146,60,0.16)"), this,
                      QStringLiteral("#FDBA74"));
    if (kind == QLatin1String("divider")) return kitchenDivider(this);
    return actionRow();
}

QWidget *KitchenOrderTicket::voicePlayer() {
    return new waiter::VoiceNotePlayer(*order_.voiceRecordingUrl, order_.voiceRecordingDurationMs, false,
                                       voiceLabel(order_), this);
}

QWidget *KitchenOrderTicket::deliveryBox() {
    auto *box = new QFrame(this);
    box->setStyleSheet(QStringLiteral("QFrame{background:rgba(20,184,166,0.18);border-radius:8px;}"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(8, 6, 8, 6);
    auto *top = new QHBoxLayout;
    top->addWidget(kitchenLabel((order_.isPickup ? QStringLiteral("🛍 ") : QStringLiteral("🛵 ")) +
                                    deliveryBannerTitle(order_),
                                12, true, box, kTeal),
                   1);
    if (const QString phone = trimmed(order_.customerPhone); !phone.isEmpty())
        top->addWidget(kitchenLabel(phone, 12, false, box, kTeal));
    col->addLayout(top);
    if (const QString address = trimmed(order_.deliveryAddress); !address.isEmpty()) {
        const std::optional<QString> link = openableMapsUrl(order_);
        auto *line =
            kitchenLabel(QStringLiteral("📍 ") + address + (link ? QStringLiteral(" ↗") : QString()), 11, false, box);
        if (link) {
            QFont f = line->font();
            f.setUnderline(true);
            line->setFont(f);
            line->setCursor(Qt::PointingHandCursor);
            line->setMinimumHeight(44);  // a tap opens the map
            line->installEventFilter(new TapFilter(line, [url = *link] { QDesktopServices::openUrl(QUrl(url)); }));
        }
        col->addWidget(line);
    }
    if (const std::optional<QString> rider = riderLine(order_)) {
        auto *line = kitchenLabel(*rider + QStringLiteral("  ›"), 11, true, box, kTeal);
        const KitchenHooks &hooks = watcher_->read(kitchenHooksProvider);
        if (hooks.assignRider) {
            line->setCursor(Qt::PointingHandCursor);
            line->setMinimumHeight(44);
            line->installEventFilter(new TapFilter(line, [this, hook = hooks.assignRider] { hook(this, order_); }));
        }
        col->addWidget(line);
    }
    return box;
}

QWidget *KitchenOrderTicket::progressRow() {
    const Progress progress = *ticketProgress(order_);
    const QColor colour = progress.colour == ProgressColour::accent    ? AppColors::neonGreen()
                          : progress.colour == ProgressColour::serving ? QColor::fromRgba(0xFF60A5FA)
                                                                       : kOrange;
    // The caption over its bar, spaced as the ticket's own parts are.
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(body_->spacing());
    auto *row = new QHBoxLayout;
    const QColor text = progress.complete ? AppColors::neonGreen() : kitchenDim();
    row->addWidget(kitchenLabel(progress.caption, 11, true, box, text), 1);
    row->addWidget(kitchenLabel(QStringLiteral("%1%").arg(progress.percent), 11, true, box, text));
    column->addLayout(row);
    column->addWidget(new ProgressLine(progress.fraction, colour, box));
    return box;
}

QWidget *KitchenOrderTicket::header() {
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const TicketTitle title = ticketTitle(order_);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    // On a phone the ticket's buttons leave the title little room: it is cut, never hidden.
    auto *titleLabel = kitchenLabel(title.text, title.small ? 14 : 18, true, box, Qt::white, true);
    titleLabel->setObjectName(names::ticketTitle);
    // What the cook must read ("TABLE 04", "DELIVERY") always shows whole; the seat gives way first.
    const QString head = title.text.section(QStringLiteral(" · "), 0, 0);
    titleLabel->setMinimumWidth(titleLabel->fontMetrics().horizontalAdvance(head) + 2);
    titleRow->addWidget(titleLabel, 1);
    if (title.seat) titleRow->addWidget(kitchenLabel(*title.seat, 12, false, box, kitchenDim(), true));
    left->addLayout(titleRow);
    if (const std::optional<QString> zone = zoneChipText(order_, watcher_->read(tableNumberToZoneNameProvider)))
        left->addWidget(kitchenLabel(QStringLiteral("📍 ") + *zone, 10, true, box, kCyan));
    row->addLayout(left, 1);

    auto *rush = squareButton(order_.isRush ? Icon::fire : Icon::bolt, order_.isRush ? kRed : kitchenDim(),
                              order_.isRush ? QStringLiteral("Rush on") : QStringLiteral("Mark as rush"),
                              names::ticketRush, box);
    rush->setStyleSheet(order_.isRush ? QStringLiteral("QToolButton{background:rgba(239,68,68,0.2);border:1px solid "
                                                       "#EF4444;border-radius:8px;color:#FCA5A5;}")
                                      : QStringLiteral("QToolButton{background:rgba(255,255,255,0.05);border:1px solid "
                                                       "rgba(255,255,255,0.1);border-radius:8px;color:#888;}"));
    connect(rush, &QToolButton::clicked, this,
            [this] { async::fireAndForget(toggleRush(order_), QStringLiteral("Kitchen")); });
    row->addWidget(rush, 0, Qt::AlignTop);

    printButton_ = squareButton(Icon::print, kitchenDim(), QStringLiteral("Print the ticket"), names::ticketPrint, box);
    connect(printButton_, &QToolButton::clicked, this, [this] { print(); });
    row->addWidget(printButton_, 0, Qt::AlignTop);

    pill_ = new ElapsedPill(box);
    pill_->setObjectName(names::ticketPill);
    row->addWidget(pill_, 0, Qt::AlignTop);
    return box;
}

QWidget *KitchenOrderTicket::lineRow(int index) {
    const WaiterOrderItem &item = order_.items[size_t(index)];
    const bool serving = servingMode(order_);
    const bool counted = lineCounted(item, serving);
    auto *row = new QFrame(this);
    row->setObjectName(names::ticketLine);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(44);
    row->setStyleSheet(counted ? QStringLiteral("QFrame#%1{background:rgba(30,145,137,0.14);border:1px solid "
                                                "rgba(30,145,137,0.5);border-radius:8px;}")
                                     .arg(names::ticketLine)
                               : QStringLiteral("QFrame#%1{background:rgba(255,255,255,0.03);border:1px solid "
                                                "rgba(255,255,255,0.06);border-radius:8px;}")
                                     .arg(names::ticketLine));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(8);
    auto *qty = kitchenLabel(counted ? QStringLiteral("✓") : QString::number(item.quantity), 13, true, row,
                             counted ? QColor(Qt::white) : QColor(Qt::white));
    qty->setAlignment(Qt::AlignCenter);
    qty->setFixedSize(28, 28);
    qty->setStyleSheet(
        QStringLiteral("background:%1;border-radius:6px;")
            .arg(counted ? kitchenCss(AppColors::neonGreen()) : QStringLiteral("rgba(255,255,255,0.1)")));
    h->addWidget(qty, 0, Qt::AlignTop);

    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    auto *name = kitchenLabel(item.displayName(), 14, true, row, counted ? kitchenDim() : QColor(Qt::white));
    name->setWordWrap(true);
    if (counted) {
        QFont f = name->font();
        f.setStrikeOut(true);
        name->setFont(f);
    }
    nameRow->addWidget(name, 1);
    if (const QString station = trimmed(item.station); !station.isEmpty())
        nameRow->addWidget(banner(station.toUpper(), kitchenCss(kOrange), row));
    col->addLayout(nameRow);
    auto strike = [counted](QLabel *label) {
        if (!counted) return;
        QFont f = label->font();
        f.setStrikeOut(true);
        label->setFont(f);
    };
    if (!item.addOns.empty()) {
        QStringList names;
        for (const auto &addOn : item.addOns) names << QStringLiteral("+ ") + addOn.name;
        auto *addOns = kitchenLabel(names.join(QStringLiteral("   ")), 11, false, row, counted ? kitchenDim() : kGreen);
        strike(addOns);
        col->addWidget(addOns);
    }
    if (!item.comboComponents.isEmpty()) {
        auto *combo = kitchenLabel(item.comboComponentsLine(), 11, false, row, kitchenDim());
        strike(combo);
        col->addWidget(combo);
    }
    if (item.note && !item.note->trimmed().isEmpty())
        col->addWidget(banner(QStringLiteral("! ") + *item.note, QStringLiteral("rgba(239,68,68,0.2)"), row,
                              QStringLiteral("#FCA5A5")),
                       0, Qt::AlignLeft);
    h->addLayout(col, 1);
    h->addWidget(kitchenLabel(QStringLiteral("◉"), 12, false, row,
                              item.isVeg ? QColor::fromRgba(0xFF22C55E) : QColor::fromRgba(0xFFEF4444)),
                 0, Qt::AlignTop);
    if (counted)
        h->addWidget(banner(serving ? QStringLiteral("SERVED") : QStringLiteral("DONE"),
                            kitchenCss(AppColors::neonGreen()), row),
                     0, Qt::AlignTop);
    // The whole row is one tap target, at every status.
    row->installEventFilter(new TapFilter(
        row, [this, index] { async::fireAndForget(toggleLine(order_, index), QStringLiteral("Kitchen")); }));
    return row;
}

QWidget *KitchenOrderTicket::actionRow() {
    const TicketAction action = ticketAction(order_);
    auto *button = new QPushButton(iconGlyph(action.icon) + action.label, this);
    button->setObjectName(names::ticketAction);
    button->setMinimumHeight(44);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    if (action.kind == ActionKind::none) {
        button->setEnabled(false);
        button->setStyleSheet(action.dim ? QStringLiteral("QPushButton{background:rgba(255,255,255,0.04);color:%1;"
                                                          "border-radius:10px;border:none;}")
                                               .arg(kitchenCss(kitchenDim()))
                                         : QStringLiteral("QPushButton{background:rgba(30,145,137,0.15);color:%1;"
                                                          "border-radius:10px;border:none;}")
                                               .arg(kitchenCss(action.colour)));
        return button;
    }
    QColor end = action.colour;
    end.setAlphaF(0.85f);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 "
                                         "%2);color:white;border-radius:10px;border:none;}")
                              .arg(kitchenCss(action.colour), kitchenCss(end)));
    connect(button, &QPushButton::clicked, this, [this, action] {
        if (action.kind == ActionKind::serveAll)
            async::fireAndForget(serveAll(order_.id), QStringLiteral("Kitchen"));
        else if (action.target)
            async::fireAndForget(flipStatus(order_.id, *action.target), QStringLiteral("Kitchen"));
    });
    return button;
}

void KitchenOrderTicket::refreshPrintButton() {
    const PrinterState &printer = watcher_->watch(printerServiceProvider);
    if (!printButton_) return;
    switch (printer.status) {
        case PrinterConnectionStatus::connected:
            printButton_->setText(QStringLiteral("🖨"));
            setStyleIfChanged(printButton_,
                              QStringLiteral("QToolButton{background:rgba(251,146,60,0.2);border:1px solid "
                                             "#FB923C;border-radius:8px;color:#FB923C;}"));
            break;
        case PrinterConnectionStatus::printing:
            printButton_->setText(QStringLiteral("◌"));
            setStyleIfChanged(printButton_, QStringLiteral("QToolButton{border-radius:8px;color:#FB923C;}"));
            break;
        default:
            printButton_->setText(QStringLiteral("🖨"));
            setStyleIfChanged(printButton_,
                              QStringLiteral("QToolButton{background:rgba(255,255,255,0.05);border:1px solid "
                                             "rgba(255,255,255,0.1);border-radius:8px;color:#777;}"));
    }
}

void KitchenOrderTicket::refreshPill() {
    if (!pill_) return;
    const int64_t age = ticketAgeSeconds(order_, DateTime::now());
    const ToneLook look = toneLook(timerTone(order_.status, ticketAgeMinutes(age)));
    QColor text = look.text;
    if (look.pulse && pulseOn_) text.setAlphaF(0.35f);
    pill_->setLook(QStringLiteral("🕒 ") + elapsedPillText(age), look.background, look.border, text);
}

void KitchenOrderTicket::print() {
    switch (printTap(watcher_->read(printerServiceProvider).status)) {
        case PrintTap::ignore:
            return;
        case PrintTap::noPrinter:
            return showKitchenMessage(this, kNoPrinterMessage, 3'000);
        case PrintTap::print:
            break;
    }
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    if (!settings) return;
    const std::optional<QString> zone = printZoneName(order_, watcher_->read(tableNumberToZoneNameProvider));
    widgets::start(this, QStringLiteral("Kitchen"),
                   [this, order = order_, settings = *settings, zone]() -> QCoro::Task<> {
                       auto &printer = watcher_->notifier(printerServiceProvider);
                       QCoro::Task<KotPrintResult> job = printer.printKot(order, settings, zone);
                       const KotPrintResult result = co_await widgets::bound(this, std::move(job));
                       if (!result.printed) showKitchenMessage(this, kPrintFailedMessage, 2'000);
                   });
}

}  // namespace features::kitchen
