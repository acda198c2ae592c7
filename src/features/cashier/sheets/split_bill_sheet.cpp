/*
 * Shows a cart total split among people or by groups of units, and turns the choice into saved
 * bills. The setters change plain members and then call refresh(), which brings the widgets into
 * line with those members. finalize() runs as a coroutine: it locks the sheet through setBusy(),
 * asks for payment methods and hands the work to billEqualSplit() or billGroupSplit(). assign_
 * runs parallel to units_, one group index per unit, so the two must be replaced together. The
 * sheet may be gone by the time a bill is saved, so the steps after saving reach it through a
 * QPointer.
 */
#include "features/cashier/sheets/split_bill_sheet.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/stepper.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/billing/split_bill_model.h"
#include "features/cashier/billing/split_billing.h"
#include "features/cashier/object_names.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/sheets/payment_method_dialog.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/dayclose/shift_gate.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

// The scroll area takes ownership of `content`, which is why the callers create their pages
// without a parent. Being resizable, it stretches the page to the width of the sheet instead of
// leaving it at its own size hint.
QWidget *scrolling(QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Falls back to default settings while the provider holds none. The result is a copy, so a caller
// can keep using it across a co_await even if the provider's settings are replaced meanwhile.
RestaurantSettings settingsOf(state::ProviderContainer &c) {
    const std::shared_ptr<RestaurantSettings> settings = c.read(settingsProvider);
    return settings ? *settings : RestaurantSettings();
}

}  // namespace

SplitBillSheet::SplitBillSheet(state::ProviderContainer &container, double total, QWidget *parent)
    : QWidget(parent), container_(&container), total_(total), progress_(std::make_shared<SplitProgress>()) {
    setObjectName(QLatin1String(names::kSplitBill));
    // The order is read once, when the sheet is built; the rows and groups work on this snapshot
    // from then on. Each unit starts in group index 0, which the sheet shows as 1.
    units_ = splitUnits(container.read(currentOrderProvider));
    assign_.assign(units_.size(), 0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(Icon::contentCut, AppColors::textPrimary(), 22, this));
    head->addWidget(styledLabel(QStringLiteral("Split bill"), AppTypography::headingSmall(), this), 1);
    head->addWidget(
        styledLabel(QStringLiteral("Total ") + PriceText::format(total_), AppTypography::headingSmall(), this));
    column->addLayout(head);

    modeSwitch_ = new SegmentedSwitch({QStringLiteral("Equal"), QStringLiteral("By items")}, this);
    modeSwitch_->setObjectName(QLatin1String(names::kSplitMode));
    connect(modeSwitch_, &SegmentedSwitch::currentChanged, this, [this](int index) { setMode(index); });
    column->addWidget(modeSwitch_);

    // The pages must be added in the order of the switch's labels, because mode_ serves as the
    // index of both: 0 is Equal, 1 is By items.
    bodies_ = new QStackedWidget(this);
    // Equal: the people and each one's share.
    auto *equal = new QWidget;
    auto *equalColumn = new QVBoxLayout(equal);
    equalColumn->setContentsMargins(0, 0, 0, 0);
    auto *peopleRow = new QHBoxLayout;
    peopleRow->addWidget(styledLabel(QStringLiteral("People"), AppTypography::bodyLarge(), equal), 1);
    peopleStepper_ = new Stepper(kMinPeople, kMaxPeople, people_, equal);
    peopleStepper_->setObjectName(QLatin1String(names::kSplitPeople));
    connect(peopleStepper_, &Stepper::valueChanged, this, [this](int n) { setPeople(n); });
    peopleRow->addWidget(peopleStepper_);
    equalColumn->addLayout(peopleRow);
    auto *card = new AppCard(equal);
    // refresh() adds the person rows to this layout, so the card has to carry a QVBoxLayout; the
    // cast gives null for any other kind.
    shares_ = qobject_cast<QVBoxLayout *>(card->layout());
    equalColumn->addWidget(card);
    QLabel *note = styledLabel(QString::fromUtf8(split_texts::kEqualNote), AppTypography::bodySmall(), equal);
    note->setWordWrap(true);
    note->setProperty("tone", QStringLiteral("muted"));
    equalColumn->addWidget(note);
    equalColumn->addStretch(1);
    bodies_->addWidget(scrolling(equal, bodies_));

    // By items: the groups, the units and each group's amount.
    auto *byItems = new QWidget;
    auto *itemsColumn = new QVBoxLayout(byItems);
    itemsColumn->setContentsMargins(0, 0, 0, 0);
    auto *groupsRow = new QHBoxLayout;
    groupsRow->addWidget(styledLabel(QStringLiteral("Groups"), AppTypography::bodyLarge(), byItems));
    groupsStepper_ = new Stepper(kMinGroups, kMaxGroups, groups_, byItems);
    groupsStepper_->setObjectName(QLatin1String(names::kSplitGroups));
    connect(groupsStepper_, &Stepper::valueChanged, this, [this](int n) { setGroups(n); });
    groupsRow->addWidget(groupsStepper_);
    groupsRow->addStretch(1);
    QLabel *hint = styledLabel(QStringLiteral("tap a unit to move it"), AppTypography::bodySmall(), byItems);
    hint->setProperty("tone", QStringLiteral("muted"));
    groupsRow->addWidget(hint);
    itemsColumn->addLayout(groupsRow);
    unitRows_ = new QVBoxLayout;
    unitRows_->setSpacing(4);
    itemsColumn->addLayout(unitRows_);
    chips_ = new QVBoxLayout;
    itemsColumn->addLayout(chips_);
    itemsColumn->addStretch(1);
    bodies_->addWidget(scrolling(byItems, bodies_));
    column->addWidget(bodies_, 1);

    action_ = AppButton::primary(
        QString(), [this] { finalize(); }, this);
    action_->setObjectName(QLatin1String(names::kSplitBillButton));
    action_->setFillWidth();
    column->addWidget(action_);
    // Has to come last: refresh() touches the switch, both steppers, the three row layouts and the
    // button, and those pointers have no value until the lines above set them.
    refresh();
}

// This static overload hides QWidget::show() for a SplitBillSheet, so a plain call without
// arguments must be written as QWidget::show().
void SplitBillSheet::show(QWidget *from, state::ProviderContainer &container, double total) {
    SheetOptions options;
    options.heightShare = 0.9;
    openBottomSheet(from, new SplitBillSheet(container, total), options);
}

void SplitBillSheet::setMode(int mode) {
    // Any index other than 1 counts as Equal, so mode_ can't point past the two pages.
    mode_ = mode == 1 ? 1 : 0;
    refresh();
}

void SplitBillSheet::setPeople(int people) {
    // people_ is the divisor of each share and the target of the row loops in refresh(), so it is
    // brought into range before refresh() runs.
    people_ = std::clamp(people, kMinPeople, kMaxPeople);
    refresh();
}

void SplitBillSheet::setGroups(int groups) {
    groups_ = std::clamp(groups, kMinGroups, kMaxGroups);
    // Units may sit in a group that the smaller count no longer has. They are folded before
    // refresh(), which shows each unit's group and sums the amounts for the indexes below groups_
    // only.
    foldGroups(assign_, groups_);
    refresh();
}

void SplitBillSheet::moveUnit(int index) {
    // An index outside the current units is ignored, since the rows shrink after a partly saved
    // split.
    if (index < 0 || index >= int(assign_.size())) return;
    assign_[std::size_t(index)] = nextGroup(assign_[std::size_t(index)], groups_);
    refresh();
}

// Can be called at any time after construction and as often as needed: it compares the widgets
// with the members and changes what differs. A control that already shows the right value isn't
// set again, so a change that came from a stepper is not written back to it.
void SplitBillSheet::refresh() {
    if (modeSwitch_->currentIndex() != mode_) modeSwitch_->setCurrentIndex(mode_);
    bodies_->setCurrentIndex(mode_);
    if (peopleStepper_->value() != people_) peopleStepper_->setValue(people_);
    if (groupsStepper_->value() != groups_) groupsStepper_->setValue(groups_);

    // Rows and chips are made when their count changes; their figures and groups are set in place.
    while (int(shareLabels_.size()) > people_) {
        // The label's parent is the row that also holds the "Person" caption, so removing that
        // parent takes both away. deleteLater() waits for the event loop, and without hide() the
        // row would stay visible until then.
        QWidget *holder = shareLabels_.back()->parentWidget();
        shares_->removeWidget(holder);
        holder->hide();
        holder->deleteLater();
        shareLabels_.pop_back();
    }
    while (int(shareLabels_.size()) < people_) {
        const int n = int(shareLabels_.size()) + 1;
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(styledLabel(QStringLiteral("Person %1").arg(n), AppTypography::bodyMedium(), holder), 1);
        QLabel *share = styledLabel(QString(), AppTypography::bodyMedium(), holder);
        share->setObjectName(QLatin1String(names::kSplitShare));
        row->addWidget(share);
        shares_->addWidget(holder);
        shareLabels_.push_back(share);
    }
    // Each change of the count alters every share, so all labels are rewritten, not just new ones.
    // A total of 90 gives 45 for two people and 22.5 for four.
    for (QLabel *share : shareLabels_) share->setText(PriceText::format(total_ / people_));

    if (units_ != shownUnits_) {  // a partly saved split leaves only the units still to bill
        shownUnits_ = units_;
        // The badge pointers belong to the rows being cleared and must go with them. Emptying the
        // list also makes the loop below start again from unit 0.
        clearLayout(unitRows_);
        unitBadges_.clear();
    }
    while (unitBadges_.size() < units_.size()) {
        const std::size_t i = unitBadges_.size();
        auto *row = new QPushButton;
        row->setObjectName(QLatin1String(names::kSplitUnit));
        row->setProperty("variant", QStringLiteral("row"));
        row->setMinimumHeight(44);
        auto *line = new QHBoxLayout(row);
        QLabel *badge = styledLabel(QString(), AppTypography::label(), row);
        QLabel *name = styledLabel(units_[i].displayName(), AppTypography::bodyMedium(), row);
        // Item names are shown literally; otherwise QLabel could take a name that looks like
        // markup for rich text.
        name->setTextFormat(Qt::PlainText);
        QLabel *amount = styledLabel(PriceText::format(units_[i].total()), AppTypography::bodyMedium(), row);
        // The labels cover the button, so they let the mouse through and a tap anywhere on the row
        // reaches it.
        for (QLabel *label : {badge, name, amount}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(badge);
        line->addWidget(name, 1);
        line->addWidget(amount);
        // The row keeps its index for life. That holds because any change in units_ rebuilds all
        // the rows, so row i stands for units_[i] and assign_[i].
        connect(row, &QPushButton::clicked, this, [this, i] { moveUnit(int(i)); });
        unitRows_->addWidget(row);
        unitBadges_.push_back(badge);
    }
    for (std::size_t i = 0; i < units_.size(); ++i) {
        const int group = assign_[i];
        // Groups count from 0 in assign_ and from 1 on screen: a unit with value 2 gets the badge
        // "3", in the colour of chip G3.
        unitBadges_[i]->setText(QString::number(group + 1));
        unitBadges_[i]->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(groupColour(group)));
    }

    // A chip's colour depends only on its index, so chips are rebuilt when the count changes and
    // otherwise just get new amounts.
    if (int(groupChips_.size()) != groups_) {
        clearLayout(chips_);
        groupChips_.clear();
        auto *chipHolder = new QWidget;
        auto *chipRow = new QHBoxLayout(chipHolder);
        chipRow->setContentsMargins(0, 0, 0, 0);
        for (int g = 0; g < groups_; ++g) {
            QLabel *chip = styledLabel(QString(), AppTypography::label(), chipHolder);
            chip->setObjectName(QLatin1String(names::kSplitGroupChip));
            chip->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 10px; padding: 4px 10px;")
                                    .arg(groupColour(g)));
            chipRow->addWidget(chip);
            groupChips_.push_back(chip);
        }
        chipRow->addStretch(1);
        chips_->addWidget(chipHolder);
    }
    for (int g = 0; g < groups_; ++g)
        groupChips_[size_t(g)]->setText(QStringLiteral("G%1: ").arg(g + 1) +
                                        PriceText::format(groupAmount(units_, assign_, g)));

    action_->setLabel(busy_ ? QStringLiteral("SAVING…") : split_texts::action(mode_, people_, groups_));
    action_->setEnabled(!busy_);
}

void SplitBillSheet::setBusy(bool busy) {
    // busy_ is set before refresh(), which takes the button's caption and enabled state from it.
    // Every early exit in finalize() has to pass through here with false, or the button stays
    // locked.
    busy_ = busy;
    action_->setLoading(busy);
    refresh();
}

void SplitBillSheet::finalize() {
    // The busy test comes first, so a second call during saving returns before the shift check
    // runs.
    if (busy_ || !features::dayclose::requireOpenShift(*container_, this)) return;
    setBusy(true);
    widgets::start(this, QStringLiteral("split"), [this]() -> QCoro::Task<> {
        state::ProviderContainer *c = container_;
        // The container, the sheet and its window are held in locals because the code after a save
        // must not go through `this`. The window pointer still lets a message appear once the
        // sheet has closed.
        QPointer<SplitBillSheet> self(this);
        QPointer<QWidget> window = this->window();
        const RestaurantSettings settings = settingsOf(*c);
        if (mode_ == 0) {
            auto asking = PaymentMethodDialog::ask(this, QString::fromUtf8(split_texts::kEqualQuestion),
                                                   splitPaymentMethods(settings));
            const std::optional<QString> method = co_await widgets::bound(this, std::move(asking));
            // The shift is checked again because it may have been closed while the dialog was
            // open. A cancelled dialog skips the check and just unlocks the sheet.
            if (!method || !features::dayclose::requireOpenShift(*c, this)) {
                setBusy(false);
                co_return;
            }
            // Copied before the save, since the closing message needs the count when the sheet may
            // no longer exist.
            const int people = people_;
            auto billing = billEqualSplit(c, *method);
            const utils::Result<Bill> billed = co_await billing;
            if (!billed) {
                if (self) {
                    self->setBusy(false);
                    showCounterMessage(window, billed.message(), 5'000);
                }
                co_return;
            }
            if (self) closeEnclosingRoute(self);
            showCounterMessage(window, split_texts::equalSaved(people));
            co_return;
        }

        const std::vector<SplitGroup> groups = splitGroups(units_, assign_, groups_, c->read(currentOrderProvider),
                                                           cartZone(*c, c->read(currentOrderProvider)));
        // With no group to bill there is nothing to ask or save, so the sheet is unlocked and
        // stays open.
        if (groups.empty()) {
            setBusy(false);
            co_return;
        }
        // All the questions are asked before anything is saved, so cancelling the second of three
        // leaves no bill behind. methods[i] belongs to groups[i], and both lists go to
        // billGroupSplit() in that order.
        QStringList methods;
        for (const SplitGroup &group : groups) {
            auto asking = PaymentMethodDialog::ask(this, groupQuestion(group, settings), splitPaymentMethods(settings));
            const std::optional<QString> method = co_await widgets::bound(this, std::move(asking));
            if (!method) {
                setBusy(false);
                co_return;
            }
            methods << *method;
        }
        if (!features::dayclose::requireOpenShift(*c, this)) {
            setBusy(false);
            co_return;
        }
        // A shared copy keeps the progress alive through the save even if the sheet, which holds
        // the other reference, is destroyed.
        std::shared_ptr<SplitProgress> progress = progress_;
        auto billing = billGroupSplit(c, groups, methods, progress);
        const std::optional<QString> failed = co_await billing;
        if (failed) {
            if (!self) co_return;
            // Keep what is left: the saved groups' units leave the sheet, a retry bills the rest.
            std::vector<BillItem> units;
            std::vector<int> assign;
            for (std::size_t i = 0; i < self->units_.size(); ++i) {
                // Billed labels count from 1 and assign_ from 0, hence the + 1. With groups 0, 0,
                // 1, 2 and label 1 billed, the first two units leave and the rest keep 1 and 2.
                if (progress->billedLabels.contains(self->assign_[i] + 1)) continue;
                units.push_back(self->units_[i]);
                assign.push_back(self->assign_[i]);
            }
            self->units_ = std::move(units);
            self->assign_ = std::move(assign);
            // The labels are cleared once their units are gone. A later failure would otherwise
            // also drop unbilled units that the user has since moved into a group with the same
            // number. The bill numbers are kept for the messages.
            progress->billedLabels.clear();
            // Unlocks only after both lists are replaced: the refresh() inside sees that the units
            // changed, rebuilds the rows and reads assign_ for each of them.
            self->setBusy(false);
            showCounterMessage(window,
                               progress->numbers.isEmpty() ? QStringLiteral("Could not save the bills: %1").arg(*failed)
                                                           : split_texts::partlySaved(progress->numbers),
                               5'000);
            co_return;
        }
        if (self) closeEnclosingRoute(self);
        showCounterMessage(window, split_texts::splitInto(int(progress->numbers.size())));
    });
}

}  // namespace features::cashier
