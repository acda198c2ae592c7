/*
 * Builds the payslip page once and refills the same widgets from then on. refresh() finds the
 * member by id in the staff list, picks the loading, not-found or content page, and passes the
 * Payslip computed by payslipOf to present(). Day rows and history cards are kept in pools that
 * grow on demand and are hidden when surplus. A range choice writes only to the range providers,
 * and the page follows when refresh() reads them back. Paying and sending the statement work from
 * member_, which the latest refresh() set, so both check it first.
 */
#include "features/payroll/payslip_screen.h"

#include "core/region/current/current_region.h"
#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/payroll/object_names.h"
#include "features/payroll/pay_sheet.h"
#include "features/payroll/payroll_model.h"
#include "features/payroll/payroll_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/staff/staff_providers.h"
#include "features/whatsapp/whatsapp_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::payroll {

namespace {

// The position of a key is the number of its PayslipRange value: choosePreset() casts a chip's
// index to the enum and refresh() casts it back. Reordering this list alone would make chips
// select the wrong range.
const QStringList kPresetKeys = {QStringLiteral("thisWeek"), QStringLiteral("lastWeek"), QStringLiteral("thisMonth"),
                                 QStringLiteral("custom")};
// Runs parallel to kPresetKeys. The chip loop counts the keys and indexes this list, so both need
// the same length and order.
const QStringList kPresetLabels = {QStringLiteral("This week"), QStringLiteral("Last week"),
                                   QStringLiteral("This month"), QStringLiteral("Custom")};
// How many days before today a custom range may start. With today at 30 June 2025, the earliest
// day on offer is 29 December 2024.
constexpr int kCustomDays = 183;

// A style sheet is set only when it changes: a month of rows is restyled on every mark otherwise.
void colour(QLabel *label, const QColor &c, bool bold = false) {
    // The string replaces the label's whole style sheet, so colour and weight have to be set in
    // one call. QColor::name() gives #rrggbb, which drops any transparency.
    const QString css =
        QStringLiteral("color: %1;%2").arg(c.name(), bold ? QStringLiteral(" font-weight: 700;") : QString());
    if (label->styleSheet() != css) label->setStyleSheet(css);
}

QLabel *heading(const QString &text) {
    QLabel *label = styledLabel(text, AppTypography::headingSmall());
    return label;
}

}  // namespace

// Creates each fixed widget with empty text where the text depends on the member or the range.
// Only day rows, payment lines and history cards are made later, as present() needs them.
PayslipScreen::PayslipScreen(QString staffId, state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), staffId_(std::move(staffId)) {
    setObjectName(names::payslip);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bar starts without a title, and refresh() sets the member's name once the member is
    // found.
    auto *bar = new PageBar(QString(), names::payslip);
    title_ = bar->title();
    whatsApp_ = new QPushButton;
    whatsApp_->setIcon(lineIcon(LineIcon::chat, AppColors::background(), 22));
    whatsApp_->setObjectName(names::payslipWhatsApp);
    whatsApp_->setToolTip(QStringLiteral("WhatsApp statement"));
    whatsApp_->setFixedSize(44, 44);
    whatsApp_->setCursor(Qt::PointingHandCursor);
    whatsApp_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 22px; }")
                                 .arg(colors::whatsAppGreen().name()));
    connect(whatsApp_, &QPushButton::clicked, this, [this] { sendStatement(); });
    bar->addAction(whatsApp_);
    outer->addWidget(bar);

    states_ = new QStackedWidget;
    loading_ = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(28), 0, Qt::AlignCenter);
    notFound_ = new QWidget;
    notFound_->setObjectName(names::payslipNotFound);
    auto *notFoundColumn = new QVBoxLayout(notFound_);
    QLabel *notFoundText = styledLabel(QStringLiteral("Staff not found"), AppTypography::bodyLarge());
    notFoundText->setProperty("tone", QStringLiteral("secondary"));
    notFoundColumn->addWidget(notFoundText, 0, Qt::AlignCenter);

    auto *scroll = new ScrollPage;
    scroll->setPageMargins(QMargins(16, 12, 16, 24));
    page_ = scroll->columnWidget();
    auto *column = scroll->column();
    roleLine_ = styledLabel(QString(), AppTypography::bodyMedium());
    roleLine_->setObjectName(names::payslipRoleLine);
    roleLine_->setProperty("tone", QStringLiteral("secondary"));
    roleLine_->setWordWrap(true);
    column->addWidget(roleLine_);

    auto *glow = new GlowCard;
    // The cast is unchecked: it relies on GlowCard laying itself out with a QVBoxLayout. The same
    // goes for the AppCard casts below.
    auto *glowColumn = static_cast<QVBoxLayout *>(glow->layout());
    position_ = styledLabel(QString(), AppTypography::label());
    position_->setObjectName(names::payslipPosition);
    positionAmount_ = styledLabel(QString(), AppTypography::priceLarge());
    positionAmount_->setObjectName(names::payslipPositionAmount);
    positionLine_ = styledLabel(QString(), AppTypography::bodySmall());
    positionLine_->setObjectName(names::payslipPositionLine);
    positionLine_->setWordWrap(true);
    positionLine_->setProperty("tone", QStringLiteral("secondary"));
    glowColumn->addWidget(position_);
    glowColumn->addWidget(positionAmount_);
    glowColumn->addWidget(positionLine_);
    column->addWidget(glow);

    column->addWidget(heading(QStringLiteral("Daily register")));
    chips_ = new ChipRow;
    // Chips are added in key order, so the index that ChipRow reports is also the number of the
    // PayslipRange value.
    for (int i = 0; i < kPresetKeys.size(); ++i) {
        Chip *chip = chips_->addChip(kPresetLabels[i]);
        chip->setObjectName(names::rangeChip(kPresetKeys[i]));
    }
    connect(chips_, &ChipRow::selected, this, [this](int index) { choosePreset(index); });
    column->addWidget(chips_);
    rangeLine_ = styledLabel(QString(), AppTypography::bodySmall());
    rangeLine_->setObjectName(names::payslipRangeLine);
    colour(rangeLine_, AppColors::textMuted());
    column->addWidget(rangeLine_);

    auto *registerCard = new AppCard(nullptr, 12);
    registerCard->setObjectName(names::payslipRegister);
    auto *registerColumn = static_cast<QVBoxLayout *>(registerCard->layout());
    // Day rows get a layout of their own, placed before the rule and the totals. Rows appended
    // later therefore stay above both.
    register_ = new QVBoxLayout;
    register_->setSpacing(6);
    registerColumn->addLayout(register_);
    auto *accentRule = new QFrame;
    accentRule->setFixedHeight(2);
    accentRule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::neonGreen().name()));
    registerColumn->addWidget(accentRule);
    auto *totalsRow = new QHBoxLayout;
    totals_ = styledLabel(QString(), AppTypography::bodySmall());
    totals_->setObjectName(names::payslipTotals);
    totals_->setWordWrap(true);
    totalsRight_ = styledLabel(QString(), AppTypography::bodyMedium());
    totalsRight_->setObjectName(names::payslipTotalsRight);
    totalsRow->addWidget(totals_, 1);
    totalsRow->addWidget(totalsRight_);
    registerColumn->addLayout(totalsRow);
    column->addWidget(registerCard);

    // The member and the balance are read at the tap, not captured here, so the sheet opens with
    // what the latest refresh() left. The amount passed is the balance of the chosen range, not
    // the overall position. member_ is empty while the staff list is loading or lacks this id.
    pay_ = AppButton::primary(QString(), [this] {
        if (member_) PaySheet::open(this, watcher_->container(), *member_, rangeBalance_, kSalary);
    });
    pay_->setObjectName(names::payslipPay);
    pay_->setFillWidth();
    column->addWidget(pay_);

    column->addWidget(heading(QStringLiteral("Payment history")));
    // Like the register, the history has its own layout, so cards added later stay above the "No
    // payments yet." line and the stretch.
    history_ = new QVBoxLayout;
    history_->setSpacing(8);
    column->addLayout(history_);
    noPayments_ = styledLabel(QStringLiteral("No payments yet."), AppTypography::bodyMedium());
    noPayments_->setObjectName(names::payslipNoPayments);
    noPayments_->setAlignment(Qt::AlignCenter);
    noPayments_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(noPayments_);
    column->addStretch(1);

    // The order matters: refresh() shows the content page by its index, 2, so the scroll page has
    // to be added third.
    states_->addWidget(loading_);
    states_->addWidget(notFound_);
    states_->addWidget(scroll);
    outer->addWidget(states_, 1);
    // This comes last because refresh() writes to the title, the chips and the stack, which must
    // all exist by then. Called from this constructor, the virtual call reaches this class's own
    // refresh().
    refresh();
}

// Without a root navigator nothing happens, and no screen is built.
void PayslipScreen::push(const QString &staffId, state::ProviderContainer &container) {
    if (Navigator *navigator = rootNavigator())
        navigator->pushScreen(QStringLiteral("/attendance/payslip"), new PayslipScreen(staffId, container));
}

// Collects the data for both the page and the statement, or nothing when no member is set. It uses
// read() throughout, so it subscribes to nothing; refresh() has to watch the same sources itself.
// A new source added here needs a matching watch() there.
std::optional<PayslipInput> PayslipScreen::input() {
    if (!member_) return std::nullopt;
    const PayrollRepository &repository = watcher_->read(payrollRepositoryProvider);
    return PayslipInput{*member_, watcher_->read(payslipRangeProvider), repository.attendanceForStaff(staffId_),
                        repository.paymentsForStaff(staffId_)};
}

void PayslipScreen::refresh() {
    // The results of these two calls are dropped on purpose. input() gets the marks and payments
    // through the repository, and watching here is what makes a change to either of them run
    // refresh() again.
    watcher_->watch(salaryPaymentsProvider);
    watcher_->watch(attendanceProvider);
    const auto &staff = watcher_->watch(staff::staffListProvider);
    // The member is copied anew from the list each time, so a changed name or salary shows up. A
    // member who has left the list leaves member_ empty instead of stale.
    member_.reset();
    if (const auto *all = staff.valueOrNull()) {
        for (const StaffMember &m : *all)
            if (m.id == staffId_) {
                member_ = m;
                break;
            }
    }
    // With no member there is nothing to put in a statement, so its button goes too. A list still
    // loading gets the spinner; otherwise the not-found page shows.
    if (!member_) {
        title_->clear();
        whatsApp_->hide();
        states_->setCurrentWidget(staff.isLoading() ? loading_ : notFound_);
        return;
    }
    // Watched for the redraw alone, as input() reads the range itself.
    watcher_->watch(payslipRangeProvider);
    const PayslipRange preset = watcher_->watch(payslipRangePresetProvider);
    const RegionConfig &region = region::of(*watcher_->watch(::settingsProvider));
    title_->setText(member_->name);
    whatsApp_->show();
    // The selected chip follows the provider, not the tap, so it is also right when another
    // payslip changed the shared range.
    chips_->setSelectedIndex(int(preset));
    states_->setCurrentIndex(2);
    // input() surely holds a value here, because member_ was found above. Its temporary lives
    // until the end of this statement, long enough for payslipOf to read it by reference.
    present(payslipOf(*input(), region));
}

// Returns the row at `index`, first adding rows until it exists. Rows are not removed: going from
// a week to a month of 30 days reuses rows 0 to 6 and makes 7 to 29, and going back hides those
// 23. The reference holds only until the next growth, since push_back may move the vector's
// elements.
PayslipScreen::DayRow &PayslipScreen::dayRow(std::size_t index) {
    while (days_.size() <= index) {
        // The values follow the field order of DayRow. Date, badge and amount are all QLabel
        // pointers, so swapping two of them would still compile.
        DayRow row{new QWidget, styledLabel(QString(), AppTypography::bodyMedium()),
                   styledLabel(QString(), AppTypography::label()), styledLabel(QString(), AppTypography::bodyMedium()),
                   new QVBoxLayout, dividerLine()};
        auto *column = new QVBoxLayout(row.box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->addWidget(row.date, 1);
        line->addWidget(row.badge);
        line->addSpacing(12);
        // Amounts narrower than this all take the same width, which lines up the right edges of
        // the badges beside them from row to row.
        row.amount->setMinimumWidth(72);
        row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(row.amount);
        column->addLayout(line);
        row.payments->setSpacing(2);
        column->addLayout(row.payments);
        column->addWidget(row.divider);
        register_->addWidget(row.box);
        // A DayRow holds plain pointers, so the stored copy refers to the same widgets that were
        // just laid out.
        days_.push_back(row);
    }
    return days_[index];
}

// The same growing pool as dayRow(), with the same limit on how long the reference holds.
// present() hides the cards beyond the history's length.
PayslipScreen::HistoryCard &PayslipScreen::historyCard(std::size_t index) {
    while (historyCards_.size() <= index) {
        auto *card = new AppCard(nullptr, 12);
        HistoryCard h{card, styledLabel(QString(), AppTypography::headingSmall()),
                      styledLabel(QString(), AppTypography::bodyMedium()),
                      styledLabel(QString(), AppTypography::bodySmall()),
                      styledLabel(QString(), AppTypography::priceSmall())};
        // The size is read before the card is stored, so it equals the card's own index: the first
        // card ends in ".0". The name belongs to the position in the list, not to a payment.
        card->setObjectName(names::payslipHistory + QLatin1Char('.') + QString::number(historyCards_.size()));
        h.detail->setProperty("tone", QStringLiteral("secondary"));
        h.detail->setWordWrap(true);
        auto *row = new QHBoxLayout;
        row->addWidget(h.icon);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(h.title);
        text->addWidget(h.detail);
        row->addLayout(text, 1);
        row->addWidget(h.amount);
        static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
        history_->addWidget(card);
        historyCards_.push_back(h);
    }
    return historyCards_[index];
}

// Writes a whole Payslip into the widgets. Since rows and cards are reused, whatever can differ
// between two slips has to be set on each pass, or a row would keep something from the day it
// showed before.
void PayslipScreen::present(const Payslip &slip) {
    roleLine_->setText(slip.roleLine);
    position_->setText(slip.positionLabel);
    colour(position_, slip.positionColor, true);
    positionAmount_->setText(slip.positionAmount);
    colour(positionAmount_, slip.positionColor);
    positionLine_->setText(slip.positionLine);
    rangeLine_->setText(slip.rangeLine);

    for (std::size_t i = 0; i < slip.days.size(); ++i) {
        const RegisterDay &d = slip.days[i];
        DayRow &row = dayRow(i);
        // Row i may have shown another date before, so its name is set again each time. The row
        // for 2 June 2025 ends in ".2025-06-02".
        row.box->setObjectName(names::payslipRegister + QLatin1Char('.') + d.day.toString(Qt::ISODate));
        row.date->setText(d.date);
        row.badge->setText(d.badge);
        colour(row.badge, d.badgeColor, true);
        row.amount->setText(d.amountText);
        colour(row.amount, d.amount != 0 ? AppColors::textPrimary() : AppColors::textMuted(), true);
        // The day's payment lines are kept; only a payment more or less makes or drops one.
        while (row.paymentLines.size() > d.payments.size()) {
            // The widget is dropped while the vector still holds its pointer. Taking lines off the
            // end is right whichever payment went away, because the loop below rewrites the text
            // of those that stay.
            dropWidget(row.paymentLines.back().line);
            row.paymentLines.pop_back();
        }
        while (row.paymentLines.size() < d.payments.size()) {
            auto *line = new QWidget;
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(16, 0, 0, 0);
            QLabel *label = styledLabel(QString(), AppTypography::bodySmall());
            QLabel *amount = styledLabel(QString(), AppTypography::bodySmall());
            h->addWidget(label, 1);
            h->addWidget(amount);
            row.payments->addWidget(line);
            row.paymentLines.push_back({line, label, amount});
        }
        // The two loops above have made the counts equal, so p is a valid index into both lists.
        for (std::size_t p = 0; p < d.payments.size(); ++p) {
            const RegisterPayment &payment = d.payments[p];
            const PaymentLine &line = row.paymentLines[p];
            line.label->setText(payment.label);
            line.amount->setText(payment.amount);
            const QColor c = payment.advance ? colors::advanceBlue() : AppColors::neonGreen();
            colour(line.label, c);
            colour(line.amount, c, true);
        }
        // Which row is last changes with the range, so the divider is set each time. With 7 days,
        // row 6 gets none, since 6 + 1 is not below 7.
        row.divider->setVisible(i + 1 < slip.days.size());
        // The row may have been hidden by an earlier, shorter range.
        row.box->show();
    }
    for (std::size_t i = slip.days.size(); i < days_.size(); ++i) days_[i].box->hide();

    totals_->setText(slip.totalsLine);
    totalsRight_->setText(slip.totalsRight);
    colour(totalsRight_, slip.totalsColor, true);
    // Kept together with the button's label below, so that the pay sheet opens with the balance of
    // the range on show.
    rangeBalance_ = slip.rangeBalance;
    // While the button is hidden its label keeps the old text, which is replaced before it is next
    // seen.
    pay_->setVisible(slip.payButton.has_value());
    if (slip.payButton) pay_->setLabel(*slip.payButton);

    for (std::size_t i = 0; i < slip.history.size(); ++i) {
        const HistoryRow &r = slip.history[i];
        HistoryCard &h = historyCard(i);
        const QColor c = r.advance ? colors::advanceBlue() : AppColors::neonGreen();
        h.icon->setText(Icon::glyph(r.advance ? Icon::southEast : Icon::checkCircle));
        // This label needs the icon's own style as well as the colour. colour() would replace the
        // sheet and lose the part from Icon::css.
        const QString css = QStringLiteral("QLabel { %1 color: %2; }").arg(Icon::css(24), c.name());
        if (h.icon->styleSheet() != css) h.icon->setStyleSheet(css);
        h.title->setText(r.title);
        h.detail->setText(r.detail);
        h.amount->setText(r.amount);
        colour(h.amount, c, true);
        h.card->show();
    }
    for (std::size_t i = slip.history.size(); i < historyCards_.size(); ++i) historyCards_[i].card->hide();
    noPayments_->setVisible(slip.history.empty());
}

// Handles a tap on a range chip. The fixed presets take effect at once, while "Custom" only opens
// the picker and becomes the preset after a range is confirmed.
void PayslipScreen::choosePreset(int index) {
    if (index == int(PayslipRange::custom)) {
        // The chip shows the preset in force until a range is picked.
        chips_->setSelectedIndex(int(watcher_->read(payslipRangePresetProvider)));
        pickCustomRange();
        return;
    }
    // Nothing on the page is touched here; refresh() watches this provider and redraws from it.
    watcher_->notifier(payslipRangePresetProvider).setState(static_cast<PayslipRange>(index));
}

void PayslipScreen::pickCustomRange() {
    // The range may not reach past today.
    const QDate today = localDateOf(DateTime::now());
    const DateRangeLimits limits{today.addDays(-kCustomDays), today, 0};
    std::optional<DateRange> shown;
    // Stays empty until a custom range has been chosen once; after that the picker is given the
    // previous choice.
    if (const auto &custom = watcher_->read(payslipCustomRangeProvider)) shown = DateRange{custom->first, custom->second};
    widgets::start(this, QStringLiteral("Payroll"), [this, limits, shown]() -> QCoro::Task<> {
        auto picking = pickDateRange(this, limits, shown);
        const std::optional<DateRange> picked = co_await widgets::bound(this, std::move(picking));
        // Closing the picker without a choice leaves both providers alone, so the page keeps its
        // range.
        if (!picked) co_return;
        // The range is stored before the preset. The other way round, a refresh between the two
        // would see the custom preset with the old range, or with none.
        watcher_->notifier(payslipCustomRangeProvider).setState(DayRange{picked->first, picked->last});
        watcher_->notifier(payslipRangePresetProvider).setState(PayslipRange::custom);
    });
}

void PayslipScreen::sendStatement() {
    const auto in = input();
    // This check also covers member_->mobile below, since input() is empty exactly when member_
    // is.
    if (!in) return;
    const RegionConfig &region = region::of(*watcher_->read(::settingsProvider));
    // Phone and text are fixed before the task starts, so a refresh() while it waits cannot change
    // what is sent or to whom. The region travels as a pointer and has to outlive the task.
    widgets::start(
        this, QStringLiteral("Payroll"),
        [this, phone = member_->mobile, text = statementText(*in, region), region = &region]() -> QCoro::Task<> {
            co_await widgets::bound(this, whatsapp::openWhatsApp(this, phone, text, region));
        });
}

}  // namespace features::payroll
