/*
 * Builds the bill sheet once, in the constructor, from the strings of billViewOf, and prints the
 * bill again on request. The header, void banner and print button stay in place while items,
 * amounts and badges scroll between them. A press on the button runs print(), which locks the
 * button through setPrinting, starts the print job and leaves a detached coroutine to unlock it
 * and report the result. That coroutine may outlive the sheet, so it reaches the sheet and the
 * message host through QPointers.
 */
#include "features/dashboard/bill_view_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/dashboard/bill_view_model.h"
#include "features/dashboard/dashboard_colors.h"
#include "features/dashboard/object_names.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::dashboard {

namespace sheetNames = bill_view_names;

namespace {

// There is no default case, so a compiler that checks switches over enums can point out a newly
// added accent. Parcel leaves the switch and takes the colour below it.
QColor accentColour(BillAccent accent) {
    switch (accent) {
        case BillAccent::dining:
            return colors::blue();
        case BillAccent::delivery:
            return colors::teal();
        case BillAccent::parcel:
            break;
    }
    return colors::orange();
}

// Built like accentColour: paid leaves the switch and takes the final return.
QColor badgeColour(BadgeTone tone) {
    switch (tone) {
        case BadgeTone::credit:
            return colors::amber();
        case BadgeTone::unpaid:
            return colors::orange();
        case BadgeTone::paid:
            break;
    }
    return colors::green();
}

// A rounded label in one colour: the text at full strength over a tint of alpha 36 out of 255,
// about 14%.
QLabel *tag(const QString &text, const QColor &colour, QWidget *parent) {
    QLabel *label = styledLabel(text, AppTypography::label(), parent);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 8px;")
                             .arg(colors::tint(colour, 36), cssColor(colour)));
    return label;
}

// The tone is a dynamic property, which a style sheet can select on. Wrapping is on by default
// here; a caller that needs a single line turns it off afterwards.
QLabel *muted(const QString &text, const TextStyle &style, QWidget *parent) {
    QLabel *label = styledLabel(text, style, parent);
    label->setProperty("tone", QStringLiteral("muted"));
    label->setWordWrap(true);
    return label;
}

// The label takes all the spare width, which pushes the amounts to the right edge, one below the
// other.
QWidget *amountRow(const AmountRow &row, QWidget *parent) {
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    const TextStyle &style = row.big ? AppTypography::headingMedium() : AppTypography::bodyMedium();
    layout->addWidget(styledLabel(row.label, style, line), 1);
    layout->addWidget(
        styledLabel(row.amount, row.big ? AppTypography::priceMedium() : AppTypography::priceSmall(), line));
    return line;
}

// Three columns: quantity, a stack of name and details, and the line total. The outer two are
// aligned to the top, so they stay level with the name's first line when the middle wraps or
// grows.
QWidget *itemRow(const BillLineView &view, const QColor &accent, QWidget *parent) {
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    QLabel *qty = styledLabel(view.quantity, AppTypography::headingSmall(), line);
    qty->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(accent)));
    // Rows are separate layouts that know nothing of each other; the minimum width makes the names
    // start at the same place as long as the quantity fits in 36 pixels.
    qty->setMinimumWidth(36);
    qty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(qty, 0, Qt::AlignTop);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(1);
    QLabel *name = styledLabel(view.name, AppTypography::bodyLarge(), line);
    name->setWordWrap(true);
    middle->addWidget(name);
    if (!view.addOns.isEmpty()) {
        QLabel *addOns = styledLabel(view.addOns, AppTypography::bodySmall(), line);
        addOns->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(accent)));
        addOns->setWordWrap(true);
        middle->addWidget(addOns);
    }
    if (!view.combo.isEmpty()) middle->addWidget(muted(view.combo, AppTypography::bodySmall(), line));
    middle->addWidget(muted(view.unit, AppTypography::bodySmall(), line));
    layout->addLayout(middle, 1);
    layout->addWidget(styledLabel(view.total, AppTypography::priceSmall(), line), 0, Qt::AlignTop);
    return line;
}

}  // namespace

// The watcher's callback is empty because nothing here is rebuilt on a change; it serves only to
// read providers. print() still reads through it later, so the container has to outlive the sheet.
BillViewSheet::BillViewSheet(Bill bill, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      bill_(std::move(bill)),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)) {
    setObjectName(sheetNames::sheet);
    const RegionConfig &region = *watcher_->read(regionProvider);
    // The lambda holds `region` by reference, which is enough because billViewOf calls it while it
    // runs and does not keep it.
    const BillView view = billViewOf(bill_, region, [&region](double amount) { return region.moneyWithPaise(amount); });
    const QColor accent = accentColour(view.accent);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    QLabel *number = styledLabel(view.number, AppTypography::billNumber(), this);
    number->setObjectName(sheetNames::number);
    header->addWidget(number);
    QLabel *chip = tag(view.chip, accent, this);
    chip->setObjectName(sheetNames::chip);
    header->addWidget(chip);
    header->addStretch(1);
    auto *close = new QToolButton(this);
    close->setObjectName(sheetNames::close);
    close->setIcon(Icon::icon(Icon::close, AppColors::textPrimary()));
    close->setIconSize(QSize(24, 24));
    close->setToolTip(QStringLiteral("Close"));
    close->setMinimumSize(44, 44);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // The route is looked up at the press, since the sheet is built before it is shown and has no
    // route yet in the constructor. Without a route the press does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (Route *route = Route::of(this)) route->close();
    });
    header->addWidget(close);
    column->addLayout(header);

    auto *sub = new QHBoxLayout;
    sub->setSpacing(12);
    // An empty order line is skipped rather than added as an empty label, which would still take
    // up the spacing of 12 before the date.
    for (const QString &text : {view.orderLine, view.dateLine}) {
        if (text.isEmpty()) continue;
        QLabel *label = muted(text, AppTypography::bodySmall(), this);
        label->setWordWrap(false);
        sub->addWidget(label);
    }
    sub->addStretch(1);
    column->addLayout(sub);

    // The banner goes into the outer column, not the scrolled body, so a voided bill stays
    // recognisable however far the items are scrolled.
    if (view.voidedBanner) {
        QLabel *banner = styledLabel(*view.voidedBanner, AppTypography::headingSmall(), this);
        banner->setObjectName(sheetNames::voided);
        banner->setAlignment(Qt::AlignCenter);
        banner->setWordWrap(true);
        banner->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 6px;")
                                  .arg(cssColor(AppColors::error())));
        column->addWidget(banner);
    }
    column->addWidget(dividerLine(this));

    auto *scroll = new QScrollArea(this);
    // The body follows the width of the viewport, so long names wrap; with the horizontal bar off,
    // nothing could be reached by scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 4, 0);
    content->setSpacing(4);
    for (const BillLineView &line : view.lines) content->addWidget(itemRow(line, accent, body));
    content->addWidget(dividerLine(body));
    for (const AmountRow &row : view.amounts) {
        // The row marked big, the grand total, gets a rule above it to set it apart from the
        // amounts it sums up.
        if (row.big) content->addWidget(dividerLine(body));
        content->addWidget(amountRow(row, body));
    }
    if (!view.billTo.isEmpty()) content->addWidget(muted(view.billTo, AppTypography::bodyMedium(), body));
    for (const AmountRow &row : view.paymentRows) content->addWidget(amountRow(row, body));

    auto *badgeLine = new QHBoxLayout;
    QLabel *badge = tag(view.badge, badgeColour(view.badgeTone), body);
    badge->setObjectName(sheetNames::badge);
    badgeLine->addWidget(badge);
    if (!view.otp.isEmpty()) badgeLine->addWidget(tag(view.otp, colors::teal(), body));
    badgeLine->addStretch(1);
    content->addSpacing(6);
    content->addLayout(badgeLine);
    if (!view.deliverTo.isEmpty()) content->addWidget(muted(view.deliverTo, AppTypography::bodyMedium(), body));
    if (!view.phone.isEmpty()) content->addWidget(muted(view.phone, AppTypography::bodyMedium(), body));
    // Takes up the spare height when the bill is short, so the rows stay together at the top
    // instead of spreading out.
    content->addStretch(1);
    // QScrollArea needs the body's layout to be in place before setWidget, and owns the body from
    // then on.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Button and spinner are made together or not at all. For a voided bill both stay null, which
    // setPrinting checks through the button alone.
    if (view.canReprint) {
        reprint_ = new AppButton(
            QStringLiteral("Print bill"), [this] { print(); }, this);
        reprint_->setObjectName(sheetNames::reprint);
        reprint_->setButtonIcon(Icon::icon(Icon::print, AppColors::background(), 20));
        reprint_->setColor(accent);
        reprint_->setFillWidth();
        // The spinner is a child of the button but in no layout; setPrinting places it by hand.
        spinner_ = new Spinner(16, reprint_);
        spinner_->hide();
        column->addWidget(reprint_);
    }
}

void BillViewSheet::setPrinting(bool printing) {
    printing_ = printing;
    if (!reprint_) return;
    reprint_->setLabel(printing ? QStringLiteral("Printing…") : QStringLiteral("Print bill"));
    reprint_->setEnabled(!printing);
    // The position is worked out at each change because the button has its final height only after
    // layout. A button 48 high and a spinner 16 high give y = (48 - 16) / 2 = 16.
    spinner_->move(16, (reprint_->height() - spinner_->height()) / 2);
    spinner_->setVisible(printing);
}

void BillViewSheet::print() {
    // A second call while a job is running is dropped, so one press cannot queue two copies.
    if (printing_) return;
    // Messages go to the window the press came from, also once the sheet has closed.
    const QPointer<SnackBarHost> host = SnackBarHost::of(this);
    // Captures nothing, so it can be copied into the coroutine below and used after print() has
    // returned. If the window is gone, the message is dropped.
    auto say = [](const QPointer<SnackBarHost> &to, const QString &text) {
        if (!to) return;
        SnackBarMessage message;
        message.text = text;
        to->show(message);
    };
    PrinterServiceNotifier &printer = watcher_->notifier(printerServiceProvider);
    // Checked before setPrinting(true), so this early return leaves no locked button behind.
    if (!printer.canPrint()) {
        say(host, kConnectPrinterFirst);
        return;
    }
    // Settings may not be there yet; the bill is then printed with default ones.
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    setPrinting(true);
    auto printing = printer.printBill(bill_, settings ? *settings : RestaurantSettings{}, {}, std::nullopt,
                                      std::nullopt, false, /*reprint=*/true);
    // The lambda has no captures on purpose: captures live in the lambda object, which ends with
    // print(), while by-value parameters are kept in the coroutine's frame across the co_await.
    // The bill number is passed as a copy for the same reason, as the sheet and its bill_ may be
    // gone by then.
    auto finish = [](QCoro::Task<utils::Result<>> printing, QPointer<BillViewSheet> self, QPointer<SnackBarHost> host,
                     QString number, decltype(say) say) -> QCoro::Task<> {
        const utils::Result<> printed = co_await std::move(printing);
        // A closed sheet has no button to unlock, but the result is still reported to the window.
        if (self) self->setPrinting(false);
        say(host, printed ? reprintedMessage(number) : kPrintFailed);
    };
    async::fireAndForget(finish(std::move(printing), QPointer<BillViewSheet>(this), host, bill_.billNumber, say),
                         QStringLiteral("Printer"));
}

QCoro::Task<> showBillViewSheet(QWidget *from, state::ProviderContainer &container, Bill bill) {
    // The sheet takes over the bill and starts without a parent; the coroutine then stays
    // suspended until the sheet closes.
    auto *sheet = new BillViewSheet(std::move(bill), container);
    SheetOptions options;
    options.heightShare = 0.9;
    co_await showBottomSheet(from, sheet, options);
}

}  // namespace features::dashboard
