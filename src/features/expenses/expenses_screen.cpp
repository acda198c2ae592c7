/*
 * Shows one day's expenses and lets the user add, edit, delete and export them. The constructor
 * builds the widgets once; refresh then fills them from the watched day and the watched expenses.
 * A click on the painted list becomes a row number, which the form and the delete question look up
 * again in the providers' current list. Delete and report run as tasks that wait for the user's
 * answer before they change or fetch stored expenses.
 */
#include "features/expenses/expenses_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/floating_action.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/expenses/expense_category_icon.h"
#include "features/expenses/expense_form_sheet.h"
#include "features/expenses/expense_list_model.h"
#include "features/expenses/expenses_model.h"
#include "features/expenses/expenses_pdf.h"
#include "features/expenses/expenses_providers.h"
#include "features/expenses/object_names.h"
#include "features/expenses/widgets/expense_date_bar.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace features::expenses {

namespace {

// Builds a button with two lines of text by putting a layout of labels inside it, as a push
// button's own text has a single style.
QPushButton *choiceRow(const QString &name, const QString &title, const QString &subtitle) {
    auto *row = new QPushButton;
    row->setObjectName(name);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(56);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);
    for (QLabel *label : {styledLabel(title, AppTypography::bodyLarge()),
                          wrappedLabel(subtitle, AppTypography::bodySmall(), QStringLiteral("secondary"))}) {
        // Otherwise the labels would lie over the button and take part in the mouse handling; this
        // way a press on the text goes to the button itself.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    return row;
}

}  // namespace

// Only builds and connects the widgets; the figures and the rows come from refresh.
ExpensesScreen::ExpensesScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      total_(new PriceText(0, AppTypography::priceLarge())),
      entries_(styledLabel(QString(), AppTypography::bodySmall())),
      model_(new ExpenseListModel(this)),
      list_(new QListView) {
    setObjectName(names::expenses);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Expenses"));
    auto *report = new IconButton(Icon::share, QStringLiteral("Download report"), [this] { downloadReport(); });
    report->setObjectName(names::expensesReport);
    page->addAction(report);

    page->column()->addWidget(new ExpenseDateBar(container));
    auto *card = new GlowCard;
    auto *cardRow = new QHBoxLayout;
    // The cast relies on the card's own layout being a vertical box.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(cardRow);
    cardRow->addWidget(Icon::label(Icon::wallet, AppColors::orange(), 28));
    auto *cardTexts = new QVBoxLayout;
    cardTexts->addWidget(
        wrappedLabel(QStringLiteral("TOTAL EXPENSES"), AppTypography::label(), QStringLiteral("secondary")));
    total_->setObjectName(names::expensesTotal);
    cardTexts->addWidget(total_);
    entries_->setObjectName(names::expensesEntries);
    entries_->setProperty("tone", QStringLiteral("secondary"));
    cardTexts->addWidget(entries_);
    cardRow->addLayout(cardTexts, 1);
    page->column()->addWidget(card);

    auto *empty = new QWidget;
    empty->setObjectName(names::expensesEmpty);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 32, 0, 32);
    // The icon label has a fixed size, so the layout itself has to centre it.
    emptyColumn->addWidget(Icon::label(Icon::receiptLong, AppColors::textMuted(), 40), 0, Qt::AlignHCenter);
    for (QLabel *label : {wrappedLabel(QStringLiteral("No expenses on this day."), AppTypography::bodyLarge()),
                          wrappedLabel(QStringLiteral("Tap \"Add expense\" to record one."), AppTypography::bodySmall(),
                                  QStringLiteral("secondary"))}) {
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    empty_ = empty;
    page->column()->addWidget(empty);
    // A list model with painted tiles: a day of a hundred expenses switches without building widgets.
    list_->setObjectName(names::expensesList);
    list_->setModel(model_);
    list_->setItemDelegate(new ExpenseTileDelegate(list_));
    // Holds because each tile has the same height, which refresh also counts on when it sizes the
    // list.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is always made as tall as its rows, so it has nothing to scroll by itself.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    // A list view gets its mouse events through its viewport, so the filter has to sit there and
    // not on the list.
    list_->viewport()->installEventFilter(this);
    page->column()->addWidget(list_);
    page->column()->addStretch(1);
    page->column()->addSpacing(72);

    auto *add = AppButton::primary(QStringLiteral("Add expense"), [this] { openForm(); });
    add->setButtonIcon(Icon::icon(Icon::add, AppColors::background(), 20));
    add->setObjectName(names::expensesAdd);
    new FloatingAction(this, add);
    // Stays after the setup above, since refresh uses all of those widgets, and empty_ has no
    // value until it is assigned there. The zero timer that follows runs from the event loop,
    // after the constructor has returned, and is dropped if the screen is destroyed first.
    watcher_->rebuild();
    // Always opens on today.
    QTimer::singleShot(0, this,
                       [this] { watcher_->notifier(expenseDateProvider).setState(DateTime::now().startOfDay()); });
}

// Both providers are watched, so changing the day or the expenses runs this again. The total, the
// entry count and the rows come from the same filtered list and therefore agree with each other.
void ExpensesScreen::refresh() {
    const DateTime day = watcher_->watch(expenseDateProvider);
    const auto dayList = expensesOnDay(watcher_->watch(expensesProvider), day);
    total_->setAmount(expensesTotal(dayList));
    entries_->setText(entriesText(dayList.size()));
    empty_->setVisible(dayList.empty());
    model_->setExpenses(dayList);
    // The height grows with the rows: four expenses give four times kRowHeight. A day without any
    // hides the list and shows the empty note instead.
    list_->setFixedHeight(int(dayList.size()) * ExpenseTileDelegate::kRowHeight);
    list_->setVisible(!dayList.empty());
}

// Stands in for buttons in the rows, because the tiles are painted and hold no widgets that could
// be clicked.
bool ExpensesScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The event position and visualRect are both in viewport coordinates, so they can be
        // compared without mapping. A point outside the rows gives an invalid index, and the event
        // passes on.
        const QModelIndex index = list_->indexAt(at);
        if (index.isValid()) {
            // The delete area lies within the row, so it is tested first; the rest of the row
            // opens the expense for editing.
            if (ExpenseTileDelegate::deleteArea(list_->visualRect(index)).contains(at))
                confirmDelete(index.row());
            else
                openForm(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the providers instead of watching them, as this answers a click and must not make the
// screen depend on anything. A negative index leaves `editing` empty, which opens the form for a
// new expense on the shown day.
void ExpensesScreen::openForm(int index) {
    const DateTime day = watcher_->read(expenseDateProvider);
    std::optional<Expense> editing;
    if (index >= 0) {
        const auto dayList = expensesOnDay(watcher_->read(expensesProvider), day);
        // The index counts within the shown day's list, not the whole store. One past the end, as
        // after the list has shrunk, opens nothing.
        if (index >= int(dayList.size())) return;
        // A copy, so the form keeps its expense even if the list is reloaded while it is open.
        editing = *dayList[index];
    }
    openBottomSheet(this, new ExpenseFormSheet(watcher_->container(), day, editing), SheetOptions{.heightShare = 0.95});
}

// Unlike openForm, a negative index has no meaning here and is ignored.
void ExpensesScreen::confirmDelete(int index) {
    const auto dayList = expensesOnDay(watcher_->read(expensesProvider), watcher_->read(expenseDateProvider));
    if (index < 0 || index >= int(dayList.size())) return;
    // Copied before the question is asked. The list may change while the dialog is open, and the
    // same index could then point to another expense.
    const Expense expense = *dayList[index];
    widgets::start(this, QStringLiteral("Expenses"), [this, expense]() -> QCoro::Task<> {
        const ConfirmText question{
            .title = QStringLiteral("Delete expense?"),
            .message = deleteExpenseText(expense, PriceText::format(expense.amount)),
            .confirmLabel = QStringLiteral("Delete"),
            .destructive = true,
        };
        auto asking = showConfirmDialog(this, question);
        const bool confirmed = co_await widgets::bound(this, std::move(asking));
        if (!confirmed) co_return;
        // Removes by id, not by row. The notifier reloads after the removal, and the watched list
        // then refreshes the screen, so no update is needed here.
        auto removing = watcher_->notifier(expensesProvider).remove(expense.id);
        co_await widgets::bound(this, std::move(removing));
    });
}

// Asks for the day or the month in a bottom sheet, then fetches that period and shares it as a
// PDF.
void ExpensesScreen::downloadReport() {
    const DateTime day = watcher_->read(expenseDateProvider);
    // Both periods are fixed before the sheet opens, so the report covers exactly the ranges whose
    // labels the rows show.
    const ReportPeriod dayRange = dayPeriod(day);
    const ReportPeriod monthRange = monthPeriod(day);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("expenseReport"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 20);
    column->addWidget(styledLabel(QStringLiteral("Download expenses report"), AppTypography::headingSmall()));
    QPushButton *dayRow = choiceRow(names::reportDay, QStringLiteral("This day"), dayRange.label);
    QPushButton *monthRow = choiceRow(names::reportMonth, QStringLiteral("This month"), monthRange.label);
    // With `content` as the context object, the connection ends together with the sheet's content.
    // The word given to close is the choice the task below receives.
    connect(dayRow, &QPushButton::clicked, content, [content] {
        if (Route *route = Route::of(content)) route->close(QStringLiteral("day"));
    });
    connect(monthRow, &QPushButton::clicked, content, [content] {
        if (Route *route = Route::of(content)) route->close(QStringLiteral("month"));
    });
    column->addWidget(dayRow);
    column->addWidget(monthRow);
    column->addStretch(1);
    widgets::start(this, QStringLiteral("Expenses"), [this, content, dayRange, monthRange]() -> QCoro::Task<> {
        auto choosing = showBottomSheet(this, content, SheetOptions{.heightShare = 0.4});
        const QVariant choice = co_await widgets::bound(this, std::move(choosing));
        // An invalid value means the sheet was closed without a choice, so nothing is made.
        if (!choice.isValid()) co_return;
        // Only "month" picks the month; the other row's "day" falls to the day range.
        const ReportPeriod period = choice.toString() == QLatin1String("month") ? monthRange : dayRange;
        // Asks the repository for the range instead of filtering the list held by the notifier.
        const auto expenses = watcher_->read(expensesRepositoryProvider).getByDateRange(period.first, period.last);
        if (expenses.empty()) {
            showSnackBar(this, {.text = QStringLiteral("No expenses in this period")});
            co_return;
        }
        // Stays null unless the catch block sets it, so null means that the report was shared
        // without an exception.
        QString failure;
        try {
            const RestaurantSettings settings = *watcher_->read(settingsProvider);
            auto sharing = shareExpensesPdf(expenses, period.label, settings);
            co_await widgets::bound(this, std::move(sharing));
        } catch (...) {
            // Has to be called inside the catch block, while the exception is still the current
            // one.
            failure = utils::currentCause();
        }
        if (failure.isNull()) co_return;
        // The cause goes to the log only; the user sees a short general message.
        logLine(QStringLiteral("[Expenses] report PDF failed: %1").arg(failure));
        showSnackBar(this, {.text = QStringLiteral("Could not create report")});
    });
}

}  // namespace features::expenses
