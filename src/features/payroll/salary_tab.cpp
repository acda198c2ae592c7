/*
 * Shows one card per active staff member with earned, paid and a third figure, and opens the
 * payslip, the salary editor or the pay sheet from it. refresh() lets the gate decide whether
 * there are members to show, lines the cards up with them, then fills in the figures. Cards are
 * rebuilt only when the members or their order change. Button handlers hold just a member's id and
 * look the card up in shown_ when tapped, so they act on the data of the latest refresh().
 */
#include "features/payroll/salary_tab.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icon_heading.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/payroll/object_names.h"
#include "features/payroll/pay_sheet.h"
#include "features/payroll/payroll_providers.h"
#include "features/payroll/payslip_screen.h"
#include "features/payroll/salary_editor_sheet.h"
#include "features/payroll/staff_gate.h"
#include "features/settings/settings_notifier.h"
#include "features/staff/staff_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::payroll {

namespace {

// A style sheet is set only when it changes: restyling a hundred cards on every payment costs.
void colour(QLabel *label, const QColor &c) {
    const QString css = QStringLiteral("color: %1;").arg(c.name());
    if (label->styleSheet() != css) label->setStyleSheet(css);
}

// One of the three figures: its caption over its amount.
QVBoxLayout *figure(const QString &caption, QLabel *&caption_, QLabel *&amount, const QString &name) {
    // Both labels are handed back through the reference parameters, so the caller can keep those
    // it has to refill. The returned layout has no parent until the caller adds it to one.
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    caption_ = styledLabel(caption, AppTypography::bodySmall());
    caption_->setProperty("tone", QStringLiteral("secondary"));
    amount = styledLabel(QString(), AppTypography::priceSmall());
    amount->setObjectName(name);
    column->addWidget(caption_);
    column->addWidget(amount);
    return column;
}

}  // namespace

SalaryTab::SalaryTab(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    auto *scroll = new ScrollPage;
    cards_ = scroll->column();
    auto *note = new IconHeading(
        Icon::info, AppColors::textSecondary(),
        QStringLiteral("Salary you pay here auto-adds to Expenses (Net Profit). Don't also log it in Expenses."),
        AppTypography::bodySmall());
    note->setObjectName(names::salaryNote);
    note->label()->setProperty("tone", QStringLiteral("secondary"));
    cards_->addWidget(note);
    // The stretch has to remain the last item, because showCards() inserts each card just before
    // it.
    cards_->addStretch(1);
    gate_ = new StaffGate(names::salaryTab, scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(gate_);
    // Called last, since it needs both the gate and the card column.
    refresh();
}

// Builds a card with its fixed texts and handlers; refresh() fills in the amounts. The caller
// places the card in the column.
SalaryTab::Card SalaryTab::makeCard(const StaffMember &member) {
    const QString name = names::salaryCard(member.id);
    // The trailing null pointers are placeholders for the figure labels and the pay button, all
    // set below before the card is returned.
    Card c{member, 0, new AppCard(nullptr, 14), styledLabel(member.name, AppTypography::headingSmall()),
           styledLabel(QString(), AppTypography::bodySmall()), new QPushButton, nullptr, nullptr, nullptr, nullptr,
           nullptr};
    c.card->setObjectName(name);
    // The id is captured by value, because `member` refers to an element of the caller's list,
    // which does not outlive the refresh.
    c.card->setOnTap([this, id = member.id] { PayslipScreen::push(id, watcher_->container()); });
    c.role->setProperty("tone", QStringLiteral("secondary"));
    c.salaryLine->setObjectName(name + QStringLiteral(".line"));
    c.salaryLine->setFlat(true);
    // The pencil after the line, as the sign that a tap edits.
    c.salaryLine->setLayoutDirection(Qt::RightToLeft);
    c.salaryLine->setIcon(Icon::icon(Icon::edit, AppColors::textSecondary(), 16));
    c.salaryLine->setMinimumHeight(44);
    c.salaryLine->setCursor(Qt::PointingHandCursor);
    // The member is looked up at the tap instead of captured. A salary change keeps the card and
    // replaces only its stored member, so a captured copy would open the editor with the old
    // salary. An id no longer shown opens nothing.
    connect(c.salaryLine, &QPushButton::clicked, this, [this, id = member.id] {
        for (const Card &card : shown_)
            if (card.member.id == id) SalaryEditorSheet::open(this, watcher_->container(), card.member);
    });
    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(c.name);
    who->addWidget(c.role);
    top->addLayout(who, 1);
    top->addWidget(c.salaryLine);

    // These two captions are fixed, so their pointers are not kept. The third caption comes from
    // salaryCard() on each refresh, so its label is stored in the card.
    QLabel *earnedCaption, *paidCaption;
    auto *figures = new QHBoxLayout;
    figures->addLayout(figure(QStringLiteral("Earned"), earnedCaption, c.earned, name + QStringLiteral(".earned")), 1);
    figures->addLayout(figure(QStringLiteral("Paid"), paidCaption, c.paid, name + QStringLiteral(".paid")), 1);
    figures->addLayout(figure(QString(), c.thirdLabel, c.third, name + QStringLiteral(".third")), 1);
    colour(c.earned, colors::earnedBlue());
    colour(c.paid, AppColors::textSecondary());

    auto *actions = new QHBoxLayout;
    // The pending amount is also read at the tap, so it matches the figures on the card after the
    // latest payment.
    c.pay = AppButton::primary(QStringLiteral("Pay salary"), [this, id = member.id] {
        for (const Card &card : shown_)
            if (card.member.id == id) PaySheet::open(this, watcher_->container(), card.member, card.pending, kSalary);
    });
    c.pay->setObjectName(name + QStringLiteral(".pay"));
    // Opens the same sheet with the same pending amount; only the kind of payment differs.
    AppButton *advance = AppButton::outlined(QStringLiteral("Advance"), [this, id = member.id] {
        for (const Card &card : shown_)
            if (card.member.id == id) PaySheet::open(this, watcher_->container(), card.member, card.pending, kAdvance);
    });
    advance->setObjectName(name + QStringLiteral(".advance"));
    advance->setColor(colors::advanceBlue());
    actions->addWidget(c.pay, 1);
    actions->addWidget(advance, 1);

    auto *layout = static_cast<QVBoxLayout *>(c.card->layout());
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addLayout(figures);
    layout->addLayout(actions);
    return c;
}

// Makes shown_ match `active` one for one, in the same order. If the ids are A, B and become A, C,
// all cards are rebuilt; if only A's salary changed, both cards stay and just their data is
// replaced.
void SalaryTab::showCards(const std::vector<StaffMember> &active) {
    bool same = shown_.size() == active.size();
    // The sizes were compared first and the loop stops at the first difference, so shown_[i] is
    // not read past its end.
    for (std::size_t i = 0; same && i < active.size(); ++i) same = shown_[i].member.id == active[i].id;
    if (!same) {
        // Deletion waits for the event loop, so a card whose own signal led here is not destroyed
        // while it is still handling it.
        for (Card &c : shown_) c.card->deleteLater();
        shown_.clear();
        for (const StaffMember &m : active) {
            shown_.push_back(makeCard(m));
            // count() - 1 is the position of the stretch. With just the note and the stretch
            // there, the first card goes in at 1 and the next at 2, which keeps the order of the
            // list.
            cards_->insertWidget(cards_->count() - 1, shown_.back().card);
        }
    }
    // Kept cards need this too: their handlers and salaryCard() read the stored member, which
    // would otherwise hold the old name or salary.
    for (std::size_t i = 0; i < active.size(); ++i) shown_[i].member = active[i];
}

void SalaryTab::refresh() {
    const auto active = gate_->show(watcher_->watch(staff::staffListProvider));
    // Without active members the gate has already set what is shown, and the cards stay as they
    // were.
    if (!active) return;
    const AttendanceRecords &marks = watcher_->watch(attendanceProvider);
    const SalaryPayments &payments = watcher_->watch(salaryPaymentsProvider);
    const RegionConfig &region = region::of(*watcher_->watch(::settingsProvider));
    // Has to come before the loop below, which runs over shown_ and expects a card for each active
    // member.
    showCards(*active);
    // Worked out once for the whole staff, then looked up by id for each card.
    const auto figures = salaryFigures(*active, marks, payments);
    for (Card &c : shown_) {
        const SalaryCardView view = salaryCard(c.member, figures.value(c.member.id), region);
        // Stored for the pay and advance handlers, which pass it to the pay sheet.
        c.pending = view.pending;
        c.name->setText(view.name);
        c.role->setText(view.role);
        c.salaryLine->setText(view.salaryLine);
        c.earned->setText(view.earned);
        c.paid->setText(view.paid);
        c.thirdLabel->setText(view.thirdLabel);
        c.third->setText(view.third);
        colour(c.third, view.thirdColor);
        // Only the salary button is switched; an advance can be opened whatever the figures say.
        c.pay->setEnabled(view.canPaySalary);
    }
}

}  // namespace features::payroll
