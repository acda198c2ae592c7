/*
 * Draws one kitchen order as a stack of separate parts and turns taps into order updates or print
 * jobs. parts() derives a keyed list from order_, with the texts each part shows; redraw() syncs
 * that list into the layout, and make() builds the widget for a part. The builders read order_
 * itself rather than the part's texts, so whatever a builder shows must also be listed in parts(),
 * or it goes stale. Taps start asynchronous calls and do not redraw the ticket; the new look comes
 * with the next setOrder(). Pill and print button are refreshed apart from the parts.
 */
#include "features/kitchen/widgets/kitchen_order_ticket.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/optional_text.h"
#include "core/widgets/spinner.h"
#include "core/widgets/widget_task.h"
#include "features/kitchen/kitchen_messages.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/ticket_actions.h"
#include "features/kitchen/ticket_model.h"
#include "features/kitchen/widgets/kitchen_style.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/voice_note_player.h"
#include "features/waiter/waiter_providers.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace features::kitchen {

using utils::trimmed;

namespace {


// A small chip of one word ("DONE", a station) on a solid colour.
QLabel *badge(const QString &text, const QColor &background, QWidget *parent) {
    auto *label = kitchenLabel(text, 11, true, parent);
    label->setAlignment(Qt::AlignCenter);
    // The text is kitchenText() on every background, so a caller has to pass a background on which
    // that colour can be read.
    label->setStyleSheet(QStringLiteral("QLabel{%1background:%2;color:%3;border-radius:8px;padding:4px 6px;}")
                             .arg(kitchenFontCss(label), kitchenCss(background), kitchenCss(AppColors::kitchenText())));
    return label;
}

// An icon and a text that wraps (a note), on a tint.
QFrame *noteChip(Icon::Name icon, const QString &text, const QColor &colour, double tint, QWidget *parent) {
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("noteChip"));
    // The selector names this frame because a style sheet also reaches child widgets, and QLabel
    // derives from QFrame: a plain "QFrame" rule would paint the tint a second time behind the
    // note's own labels.
    chip->setStyleSheet(
        QStringLiteral("QFrame#noteChip{background:%1;border-radius:8px;}").arg(kitchenTint(colour, tint)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(kitchenIconText(icon, text, 12, true, chip, colour, true));
    return chip;
}

// Builds the rush and print buttons of the header. No style sheet is set here since it depends on
// state: header() sets the one for rush, refreshPrintButton() the one for print.
QToolButton *squareButton(Icon::Name glyph, const QColor &colour, const QString &what, const QString &name,
                          QWidget *parent) {
    QToolButton *button = kitchenToolButton(name, what, parent);
    button->setIcon(Icon::icon(glyph, colour, 22));
    return button;
}

// Maps the model's icon choice to a drawable one. ActionIcon::none gives nullopt, on which
// actionRow() leaves the button with its text alone.
std::optional<Icon::Name> actionIcon(ActionIcon icon) {
    switch (icon) {
        case ActionIcon::flame:
            return Icon::localFireDepartment;
        case ActionIcon::check:
            return Icon::check;
        case ActionIcon::bell:
            return Icon::roomService;
        case ActionIcon::storefront:
            return Icon::storefront;
        case ActionIcon::scooter:
            return Icon::deliveryDining;
        case ActionIcon::none:
            break;
    }
    return std::nullopt;
}

}  // namespace

// The layout and the KeyedRows must exist before redraw(), which syncs into them. The watcher is
// made earlier still, but its callback copes with a ticket that has no header yet, because
// refreshPrintButton() returns when there is no button.
KitchenOrderTicket::KitchenOrderTicket(const WaiterOrder &order, state::ProviderContainer &container, QWidget *parent)
    : QFrame(parent),
      order_(order),
      watcher_(new state::ProviderWatcher(
          this, [this] { refreshPrintButton(); }, container)),
      body_(new QVBoxLayout(this)) {
    setObjectName(names::ticket);
    body_->setContentsMargins(12, 12, 12, 12);
    body_->setSpacing(8);
    parts_ =
        std::make_unique<widgets::KeyedRows<QString, Part>>(body_, [this](const Part &part) { return make(part); });
    redraw();
}

KitchenOrderTicket::~KitchenOrderTicket() = default;

// Reads the service anew for each tap and returns it by value, so the call that is started gets
// its own object and no reference into this widget.
waiter::WaiterOrderService KitchenOrderTicket::orderService() const {
    return watcher_->read(waiter::waiterOrderServiceProvider);
}

// An equal order returns at once, so a caller may pass every update it receives without disturbing
// the ticket. order_ is replaced before redraw(), because both parts() and the builders read it.
void KitchenOrderTicket::setOrder(const WaiterOrder &order) {
    if (order == order_) return;
    order_ = order;
    redraw();
}

// Flips the pulse phase and repaints the pill. pulseOn_ starts false, so the first tick dims a
// pulsing text, the second restores it, and so on; a look without pulse ignores the phase.
void KitchenOrderTicket::tick() {
    pulseOn_ = !pulseOn_;
    refreshPill();
}

// Lists what the ticket shows, from top to bottom, each part under a key unique within the ticket.
// An order with two items and no banner, progress, voice or note gives header, meta, line.0,
// line.1, divider, action. The comparison of old and new parts decides what is rebuilt, so a value
// a builder starts to use has to be added here too.
std::vector<std::pair<QString, KitchenOrderTicket::Part>> KitchenOrderTicket::parts() const {
    std::vector<std::pair<QString, Part>> out;
    // For parts that occur once the kind doubles as the key, and the index stays -1. A part with
    // no texts, such as "void" or "divider", can only appear or vanish; it has nothing that could
    // change.
    auto add = [&out](const QString &kind, QStringList shows = {}) {
        out.push_back({kind, Part{kind, -1, std::move(shows), std::nullopt}});
    };
    if (order_.status == OrderStatus::cancelled) add(QStringLiteral("void"));
    if (order_.isRush) add(QStringLiteral("rush"));
    if (order_.isParcel()) add(QStringLiteral("parcel"));
    // Absent values are put in as empty strings, so every text keeps its place in the list and a
    // phone number can't be mistaken for an address when the two lists are compared. The last
    // entry records whether a rider hook is set, since that decides if the rider line can be
    // tapped.
    if (order_.orderType == QLatin1String("Delivery"))
        add(QStringLiteral("delivery"),
            {deliveryBannerTitle(order_), order_.isPickup ? QStringLiteral("pickup") : QString(),
             trimmed(order_.customerPhone), trimmed(order_.deliveryAddress),
             openableMapsUrl(order_).value_or(QString()), riderLine(order_).value_or(QString()),
             watcher_->read(kitchenHooksProvider).assignRider ? QStringLiteral("assign") : QString()});
    const TicketTitle title = ticketTitle(order_);
    // The rush flag belongs to the header as well as to the banner, because the header's rush
    // button changes its icon, hint and colours with it.
    add(QStringLiteral("header"),
        {title.text, title.small ? QStringLiteral("small") : QString(), title.seat.value_or(QString()),
         zoneChipText(order_, watcher_->read(tableNumberToZoneNameProvider)).value_or(QString()),
         order_.isRush ? QStringLiteral("rush") : QString()});
    add(QStringLiteral("meta"), {metaLine(order_)});
    // The fraction is written with 17 significant digits, enough to tell any two doubles apart.
    // The bar therefore moves even when the rounded percentage and the caption stay the same.
    if (const std::optional<Progress> progress = ticketProgress(order_))
        add(QStringLiteral("progress"),
            {progress->caption, QString::number(progress->percent), QString::number(progress->fraction, 'g', 17),
             QString::number(int(progress->colour)), progress->complete ? QStringLiteral("complete") : QString()});
    // Shared by the "voiceOnly" and "voice" parts, which both embed the player. As long as the
    // address, length and label are unchanged the player widget is kept, and with it a playback
    // under way.
    const QStringList voice{
        order_.voiceRecordingUrl.value_or(QString()),
        order_.voiceRecordingDurationMs ? QString::number(*order_.voiceRecordingDurationMs) : QString(),
        voiceLabel(order_)};
    // A voice-only order has its player inside the "voiceOnly" box and gets neither item lines nor
    // a separate "voice" part, so the recording is never offered twice.
    if (voiceOnly(order_)) {
        add(QStringLiteral("voiceOnly"), voice);
    } else {
        const QString serving = servingMode(order_) ? QStringLiteral("serving") : QString();
        // A line is keyed by its place, not by its item. When items A, B become just B, line.0
        // changes from A to B and is rebuilt while line.1 goes away. The serving flag is in every
        // line, as it affects which lines count as done and the word on their badge, so a switch
        // of mode redraws all of them.
        for (int i = 0; i < int(order_.items.size()); ++i)
            out.push_back({QStringLiteral("line.%1").arg(i),
                           Part{QStringLiteral("line"), i, {serving}, order_.items[size_t(i)]}});
        if (!trimmed(order_.voiceRecordingUrl).isEmpty() ||
            (order_.voiceRecordingUrl && !order_.voiceRecordingUrl->isEmpty()))
            add(QStringLiteral("voice"), voice);
    }
    // The note is trimmed before the test, so one made of spaces alone leaves no empty chip.
    if (const QString note = trimmed(order_.note); !note.isEmpty()) add(QStringLiteral("note"), {note});
    add(QStringLiteral("divider"));
    const TicketAction action = ticketAction(order_);
    // The colour is written with its alpha, so two colours that differ in opacity alone still
    // count as a change. The target status is listed although it isn't visible: the button's click
    // handler keeps a copy of the action and must be rebuilt with it.
    add(QStringLiteral("action"),
        {action.label, QString::number(int(action.kind)), action.colour.name(QColor::HexArgb),
         QString::number(int(action.icon)), action.target ? QString::number(int(*action.target)) : QString(),
         action.dim ? QStringLiteral("dim") : QString()});
    return out;
}

// Brings the whole ticket in line with order_: first the frame, then the parts, and last the two
// pieces whose look also depends on the printer or the clock.
void KitchenOrderTicket::redraw() {
    const Outline outline = ticketOutline(order_);
    // The outline's width is turned into whole pixels: 1.0 or less gives 1, anything above, such
    // as 1.5, gives 2.
    setStyleIfChanged(this, QStringLiteral("QFrame#%1{background:%2;border:%3px solid %4;border-radius:14px;}")
                                .arg(names::ticket, kitchenCss(kitchenCard()),
                                     QString::number(outline.width <= 1.0 ? 1 : 2), kitchenCss(outline.colour)));
    // Only the parts whose texts changed are drawn again: a playing voice note, the lines not
    // tapped and the buttons stay as they are.
    parts_->sync(parts());
    // These two must follow the sync, which may have built a new header. Turning rush on, for
    // example, changes the header's texts, and its new print button and pill start without their
    // state, colours or elapsed time.
    refreshPrintButton();
    refreshPill();
}

// Builds the widget for one part by its kind. Any kind not matched above ends in actionRow(), so a
// kind added to parts() needs its own branch here or it shows up as a second action button.
QWidget *KitchenOrderTicket::make(const Part &part) {
    const QString &kind = part.kind;
    if (kind == QLatin1String("void"))
        return kitchenBanner({Icon::cancel}, QStringLiteral("VOID · DO NOT MAKE"), kitchenCss(AppColors::kitchenAlert()),
                             AppColors::kitchenText(), this);
    if (kind == QLatin1String("rush"))
        return kitchenBanner({Icon::localFireDepartment}, QStringLiteral("RUSH ORDER"),
                             kitchenTint(AppColors::kitchenAlert(), 0.25), AppColors::kitchenAlertLight(), this, true);
    if (kind == QLatin1String("parcel"))
        return kitchenBanner({Icon::inventory}, QStringLiteral("PACK FOR TAKEAWAY · CALL AT PICKUP"),
                             QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2)")
                                 .arg(kitchenCss(AppColors::kitchenOrange()), kitchenCss(AppColors::kitchenWaiting())),
                             AppColors::kitchenOnAccent(), this);
    if (kind == QLatin1String("delivery")) return deliveryBox();
    if (kind == QLatin1String("header")) return header();
    if (kind == QLatin1String("meta")) return kitchenLabel(metaLine(order_), 11, false, this, kitchenDim());
    if (kind == QLatin1String("progress")) return progressRow();
    // The hint and player are children of the box, so they come and go with it as one part.
    if (kind == QLatin1String("voiceOnly")) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("voiceOnly"));
        box->setStyleSheet(QStringLiteral("QFrame#voiceOnly{background:%1;border-radius:8px;}")
                               .arg(kitchenTint(AppColors::kitchenText(), 0.05)));
        auto *col = new QVBoxLayout(box);
        col->addWidget(kitchenIconText(Icon::graphicEq, QStringLiteral("Voice instruction only"), 12, true, box));
        QLabel *hint = kitchenLabel(QStringLiteral("No menu items — tap play to hear waiter"), 11, false, box, kitchenDim());
        hint->setWordWrap(true);
        col->addWidget(hint);
        col->addWidget(voicePlayer());
        return box;
    }
    if (kind == QLatin1String("line")) return lineRow(part.index);
    if (kind == QLatin1String("voice")) return voicePlayer();
    if (kind == QLatin1String("note"))
        return noteChip(Icon::stickyNote, trimmed(order_.note), AppColors::kitchenCookingLight(), 0.16, this);
    if (kind == QLatin1String("divider")) return kitchenDivider(this);
    return actionRow();
}

// Needs order_.voiceRecordingUrl to be set, since it is dereferenced without a test. For the
// "voice" part, parts() checks for a non-empty address first; for "voiceOnly" the code relies on
// voiceOnly() being true only for an order with a recording.
QWidget *KitchenOrderTicket::voicePlayer() {
    return new waiter::VoiceNotePlayer(*order_.voiceRecordingUrl, order_.voiceRecordingDurationMs, false,
                                       voiceLabel(order_), this);
}

// Stacks up to three rows: the banner title with the phone number, the address, and the rider.
// Address and rider are left out when empty, so a pickup order without either shrinks to the title
// row.
QWidget *KitchenOrderTicket::deliveryBox() {
    auto *box = new QFrame(this);
    const QColor teal = AppColors::teal();
    box->setObjectName(QStringLiteral("deliveryBox"));
    box->setStyleSheet(
        QStringLiteral("QFrame#deliveryBox{background:%1;border-radius:8px;}").arg(kitchenTint(teal, 0.18)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(8, 6, 8, 6);
    auto *top = new QHBoxLayout;
    top->addWidget(kitchenIconText(order_.isPickup ? Icon::shoppingBag : Icon::deliveryDining,
                                   deliveryBannerTitle(order_), 12, true, box, teal, true),
                   1);
    if (const QString phone = trimmed(order_.customerPhone); !phone.isEmpty())
        top->addWidget(kitchenLabel(phone, 12, false, box, teal));
    col->addLayout(top);
    if (const QString address = trimmed(order_.deliveryAddress); !address.isEmpty()) {
        const std::optional<QString> link = openableMapsUrl(order_);
        // A link that can be opened turns the address into a tap target with a pin, an underline
        // and an open icon. Without one the same text is shown plain and does not react to taps.
        QWidget *line = kitchenIconText(link ? Icon::locationOn : Icon::place, address, 11, false, box,
                                        AppColors::kitchenText(), true);
        if (link) {
            // Depends on how kitchenIconText() builds its row: a label with the object name "text"
            // inside a QHBoxLayout. Neither the lookup nor the cast is checked, so a change to
            // that helper has to be carried over here.
            auto *text = line->findChild<QLabel *>(QStringLiteral("text"));
            QFont f = text->font();
            f.setUnderline(true);
            text->setFont(f);
            static_cast<QHBoxLayout *>(line->layout())
                ->addWidget(Icon::label(Icon::openInNew, AppColors::kitchenText(), 14, line), 0, Qt::AlignTop);
            line->setCursor(Qt::PointingHandCursor);
            line->setMinimumHeight(44);  // a tap opens the map
            // The address is copied into the handler because link is local to this block and gone
            // long before a tap.
            line->installEventFilter(new TapFilter(line, [url = *link] { QDesktopServices::openUrl(QUrl(url)); }));
        }
        col->addWidget(line);
    }
    if (const std::optional<QString> rider = riderLine(order_)) {
        auto *line = new QWidget(box);
        auto *riderRow = new QHBoxLayout(line);
        riderRow->setContentsMargins(0, 0, 0, 0);
        riderRow->addWidget(kitchenLabel(*rider, 11, true, line, teal));
        riderRow->addWidget(Icon::label(Icon::chevronRight, teal, 16, line));
        riderRow->addStretch(1);
        const KitchenHooks &hooks = watcher_->read(kitchenHooksProvider);
        // Without a hook the rider's name is only shown. With one, the handler keeps its own copy
        // of the hook but reads order_ when tapped, so the hook gets the order as it is then and
        // not as it was when the row was built.
        if (hooks.assignRider) {
            line->setCursor(Qt::PointingHandCursor);
            line->setMinimumHeight(44);
            line->installEventFilter(new TapFilter(line, [this, hook = hooks.assignRider] { hook(this, order_); }));
        }
        col->addWidget(line);
    }
    return box;
}

// Dereferences ticketProgress() without a test. That holds because parts() lists "progress" only
// when the same call on the same order_ gave a value.
QWidget *KitchenOrderTicket::progressRow() {
    const Progress progress = *ticketProgress(order_);
    const QColor colour = progress.colour == ProgressColour::accent    ? AppColors::neonGreen()
                          : progress.colour == ProgressColour::serving ? AppColors::kitchenServing()
                                                                       : AppColors::kitchenOrange();
    // The caption over its bar, spaced as the ticket's own parts are.
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(body_->spacing());
    auto *row = new QHBoxLayout;
    // A complete order turns caption and percentage green, while the bar takes its colour from
    // progress.colour independently of that.
    const QColor text = progress.complete ? AppColors::neonGreen() : kitchenDim();
    row->addWidget(kitchenLabel(progress.caption, 11, true, box, text), 1);
    row->addWidget(kitchenLabel(QStringLiteral("%1%").arg(progress.percent), 11, true, box, text));
    column->addLayout(row);
    column->addWidget(new ProgressLine(progress.fraction, colour, box));
    return box;
}

// Lays out title, seat and zone on the left and rush, print and pill on the right. It also sets
// printButton_, printSpinner_ and pill_, which the refresh methods use; being QPointers, they turn
// null when an old header is deleted.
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
    auto *titleLabel = kitchenLabel(title.text, title.small ? 14 : 18, true, box, AppColors::kitchenText(), true);
    titleLabel->setObjectName(names::ticketTitle);
    // What the cook must read ("TABLE 04", "DELIVERY") always shows whole; the seat gives way first.
    const QString head = title.text.section(QStringLiteral(" · "), 0, 0);
    // The part before the first " · " sets the minimum width: for "TABLE 04 · Anna" only "TABLE
    // 04" is measured, plus 4 pixels to spare. The font built here has to match the size and
    // weight given to the label above, or the measured width would not fit the text drawn.
    QFont titleFont(AppTypography::textFamily());
    titleFont.setPixelSize(title.small ? 14 : 18);
    titleFont.setBold(true);
    titleLabel->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(head) + 4);
    titleRow->addWidget(titleLabel, 1);
    if (title.seat) titleRow->addWidget(kitchenLabel(*title.seat, 12, false, box, kitchenDim(), true));
    left->addLayout(titleRow);
    if (const std::optional<QString> zone = zoneChipText(order_, watcher_->read(tableNumberToZoneNameProvider)))
        left->addWidget(kitchenIconText(Icon::place, *zone, 10, true, box, AppColors::kitchenZone()));
    row->addLayout(left, 1);

    auto *rush =
        squareButton(order_.isRush ? Icon::fire : Icon::bolt, order_.isRush ? AppColors::kitchenAlertLight() : kitchenDim(),
                     order_.isRush ? QStringLiteral("Rush on") : QStringLiteral("Mark as rush"), names::ticketRush, box);
    rush->setStyleSheet(
        order_.isRush
            ? QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:8px;}")
                  .arg(kitchenTint(AppColors::kitchenAlert(), 0.2), kitchenCss(AppColors::kitchenAlert()))
            : QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:8px;}")
                  .arg(kitchenTint(AppColors::kitchenText(), 0.05), kitchenTint(AppColors::kitchenText(), 0.1)));
    // Passes order_ as it stands at the moment of the tap, so the toggle starts from the latest
    // order given to setOrder().
    connect(rush, &QToolButton::clicked, this,
            [this] { async::fireAndForget(toggleRush(orderService(), order_), QStringLiteral("Kitchen")); });
    row->addWidget(rush, 0, Qt::AlignTop);

    printButton_ = squareButton(Icon::print, kitchenDim(), QStringLiteral("Print the ticket"), names::ticketPrint, box);
    // While the printer prints, a turning ring stands in the button's place of the icon.
    printSpinner_ = new Spinner(18, printButton_);
    printSpinner_->setColor(AppColors::kitchenOrange());
    printSpinner_->move((printButton_->width() - 18) / 2, (printButton_->height() - 18) / 2);
    printSpinner_->hide();
    connect(printButton_, &QToolButton::clicked, this, [this] { print(); });
    row->addWidget(printButton_, 0, Qt::AlignTop);

    // Created without text or colours; refreshPill() fills it in at the end of redraw().
    pill_ = new ElapsedPill(box);
    pill_->setObjectName(names::ticketPill);
    row->addWidget(pill_, 0, Qt::AlignTop);
    return box;
}

// Builds the row for the item at this index, which must lie within order_.items; parts() makes
// indexes only from that list. A counted line gets a green tint, a check mark for its quantity,
// struck-out texts and a badge, whose word depends on serving mode.
QWidget *KitchenOrderTicket::lineRow(int index) {
    const WaiterOrderItem &item = order_.items[size_t(index)];
    const bool serving = servingMode(order_);
    const bool counted = lineCounted(item, serving);
    auto *row = new QFrame(this);
    row->setObjectName(names::ticketLine);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(44);
    const QColor tint = counted ? AppColors::neonGreen() : AppColors::kitchenText();
    row->setProperty("ticketLine", true);  // the name's dot does not serve as a style sheet id
    // The sheet selects by the property set just before it. That order matters, as Qt doesn't
    // reapply a style sheet by itself when a property changes later.
    row->setStyleSheet(QStringLiteral("QFrame[ticketLine=\"true\"]{background:%1;border:1px solid %2;border-radius:8px;}")
                           .arg(kitchenTint(tint, counted ? 0.14 : 0.03), kitchenTint(tint, counted ? 0.5 : 0.06)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(8);
    // The quantity, or a check mark on the accent once the line is counted.
    auto *qty = kitchenLabel(counted ? Icon::glyph(Icon::check) : QString::number(item.quantity), 13, true, row,
                             AppColors::kitchenText());
    qty->setAlignment(Qt::AlignCenter);
    qty->setFixedSize(28, 28);
    // The check mark is a glyph of the icon font, so a counted line needs that font here; the
    // plain quantity keeps the label's text font.
    qty->setStyleSheet(QStringLiteral("QLabel{%1background:%2;color:%3;border-radius:6px;}")
                           .arg(counted ? Icon::css(18) : kitchenFontCss(qty),
                                counted ? kitchenCss(AppColors::neonGreen()) : kitchenTint(AppColors::kitchenText(), 0.1),
                                kitchenCss(AppColors::kitchenText())));
    if (counted) qty->setFont(Icon::font(18));
    h->addWidget(qty, 0, Qt::AlignTop);

    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    auto *name = kitchenLabel(item.displayName(), 14, true, row, counted ? kitchenDim() : AppColors::kitchenText());
    name->setWordWrap(true);
    if (counted) {
        QFont f = name->font();
        f.setStrikeOut(true);
        name->setFont(f);
    }
    nameRow->addWidget(name, 1);
    if (const QString station = trimmed(item.station); !station.isEmpty())
        nameRow->addWidget(badge(station.toUpper(), AppColors::kitchenOrange(), row), 0, Qt::AlignTop);
    col->addLayout(nameRow);
    // Strikes out add-ons and combo parts along with the name. The item's note is left unstruck,
    // so it stays readable on a counted line.
    auto strike = [counted](QLabel *label) {
        if (!counted) return;
        QFont f = label->font();
        f.setStrikeOut(true);
        label->setFont(f);
    };
    if (!item.addOns.empty()) {
        QStringList names;
        for (const auto &addOn : item.addOns) names << QStringLiteral("+ ") + addOn.name;
        auto *addOns =
            kitchenLabel(names.join(QStringLiteral("   ")), 11, false, row, counted ? kitchenDim() : AppColors::kitchenAddOn());
        addOns->setWordWrap(true);
        strike(addOns);
        col->addWidget(addOns);
    }
    if (!item.comboComponents.isEmpty()) {
        auto *combo = kitchenLabel(item.comboComponentsLine(), 11, false, row, kitchenDim());
        combo->setWordWrap(true);
        strike(combo);
        col->addWidget(combo);
    }
    if (item.note && !item.note->trimmed().isEmpty())
        col->addWidget(noteChip(Icon::errorOutline, *item.note, AppColors::kitchenAlertLight(), 0.2, row));
    h->addLayout(col, 1);
    h->addWidget(Icon::label(Icon::radioChecked, item.isVeg ? AppColors::kitchenVeg() : AppColors::kitchenAlert(), 16, row),
                 0, Qt::AlignTop);
    if (counted)
        h->addWidget(badge(serving ? QStringLiteral("SERVED") : QStringLiteral("DONE"), AppColors::neonGreen(), row), 0,
                     Qt::AlignTop);
    // The whole row is one tap target, at every status.
    row->installEventFilter(new TapFilter(row, [this, index] {
        // The index is fixed when the row is built, while order_ is read at the tap. They fit
        // together because a row belongs to one place in the list and is rebuilt when another item
        // moves into it.
        async::fireAndForget(toggleLine(orderService(), order_, index), QStringLiteral("Kitchen"));
    }));
    return row;
}

// Builds the wide button at the foot of the ticket. With ActionKind::none it is a disabled label
// without a click handler; otherwise it fills with the action's colour and moves the order on.
QWidget *KitchenOrderTicket::actionRow() {
    const TicketAction action = ticketAction(order_);
    auto *button = new QPushButton(action.label, this);
    button->setObjectName(names::ticketAction);
    // Without an action there is no solid fill, so the icon takes the action's own colour instead
    // of the light text colour.
    const QColor onFill = action.kind == ActionKind::none ? action.colour : AppColors::kitchenText();
    if (const std::optional<Icon::Name> icon = actionIcon(action.icon)) {
        button->setIcon(Icon::icon(*icon, onFill, 20));
        button->setIconSize(QSize(20, 20));
    }
    button->setMinimumHeight(44);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    if (action.kind == ActionKind::none) {
        button->setEnabled(false);
        // Two quiet looks: a dim one with grey text on a 4% tint, and one in the action's colour
        // on a 15% green tint.
        button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:10px;border:none;}")
                                  .arg(action.dim ? kitchenTint(AppColors::kitchenText(), 0.04)
                                                  : kitchenTint(AppColors::neonGreen(), 0.15),
                                       kitchenCss(action.dim ? kitchenDim() : action.colour)));
        return button;
    }
    // The gradient runs from the full colour to the same colour at 85% opacity, so one colour from
    // the model is enough for the button.
    QColor end = action.colour;
    end.setAlphaF(0.85f);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 "
                                         "%2);color:%3;border-radius:10px;border:none;}")
                              .arg(kitchenCss(action.colour), kitchenCss(end), kitchenCss(onFill)));
    // The handler holds a copy of the action, so a tap does what the label says. An action that is
    // neither serveAll nor has a target status does nothing.
    connect(button, &QPushButton::clicked, this, [this, action] {
        if (action.kind == ActionKind::serveAll)
            async::fireAndForget(serveAll(orderService(), order_.id), QStringLiteral("Kitchen"));
        else if (action.target)
            async::fireAndForget(flipStatus(orderService(), order_.id, *action.target), QStringLiteral("Kitchen"));
    });
    return button;
}

// Runs when the watcher reports a change and after each redraw. The printer is watched before the
// early return, so the state is watched even on a call that finds no button.
void KitchenOrderTicket::refreshPrintButton() {
    const PrinterState &printer = watcher_->watch(printerServiceProvider);
    if (!printButton_) return;
    const bool connected = printer.status == PrinterConnectionStatus::connected;
    const bool printing = printer.status == PrinterConnectionStatus::printing;
    const QColor orange = AppColors::kitchenOrange();
    // While printing the icon is cleared to make room for the ring. That state isn't "connected",
    // so the button also falls back to its neutral frame until the job ends.
    printButton_->setIcon(printing ? QIcon() : Icon::icon(Icon::print, connected ? orange : kitchenDim(), 22));
    if (printSpinner_) printSpinner_->setVisible(printing);
    setStyleIfChanged(printButton_,
                      connected ? QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:8px;}")
                                      .arg(kitchenTint(orange, 0.2), kitchenCss(orange))
                                : QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:8px;}")
                                      .arg(kitchenTint(AppColors::kitchenText(), 0.05),
                                           kitchenTint(AppColors::kitchenText(), 0.1)));
}

// Computes the age from the clock on each call and stores nothing, so a missed tick can't make the
// time drift. The text comes from the seconds, the tone from the status and the minutes.
void KitchenOrderTicket::refreshPill() {
    if (!pill_) return;
    const int64_t age = ticketAgeSeconds(order_, DateTime::now());
    const ToneLook look = toneLook(timerTone(order_.status, ticketAgeMinutes(age)));
    QColor text = look.text;
    if (look.pulse && pulseOn_) text.setAlphaF(0.35f);
    pill_->setLook(elapsedPillText(age), look.background, look.border, text);
}

// printTap() decides by the printer's status whether the tap is dropped, answered with a message
// or printed. Without loaded settings the tap also ends without a word, as there is nothing to lay
// out the ticket with.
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
    // Order, settings and zone are copied into the task, so the ticket prints as it was at the tap
    // even if setOrder() changes it meanwhile.
    widgets::start(this, QStringLiteral("Kitchen"),
                   [this, order = order_, settings = *settings, zone]() -> QCoro::Task<> {
                       auto &printer = watcher_->notifier(printerServiceProvider);
                       QCoro::Task<utils::Result<KotPrint>> job = printer.printKot(order, settings, zone);
                       const utils::Result<KotPrint> result = co_await widgets::bound(this, std::move(job));
                       // A failed call and a call that succeeds with anything other than "printed"
                       // give the same message; success stays silent.
                       if (!result || result.value() != KotPrint::printed)
                           showKitchenMessage(this, kPrintFailedMessage, 2'000);
                   });
}

}  // namespace features::kitchen
