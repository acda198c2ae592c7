/*
 * Builds the form for a new or an edited expense and stores the result. The constructor fills
 * form_ and lays out the widgets, whose signals write each change back into form_. Choices made by
 * chips or the till row end in showState, which sets the ticks and the till row from form_ again,
 * so form_ and not the widgets holds the answer. refresh follows the settings and rebuilds the
 * category chips when their list changes. save turns form_ into an Expense, hands it to the
 * notifier of expensesProvider and closes the route once that has worked.
 */
#include "features/expenses/expense_form_sheet.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/capitalised_words.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/dayclose/shift_gate.h"
#include "features/expenses/expense_category_icon.h"
#include "features/expenses/expenses_providers.h"
#include "features/expenses/object_names.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::expenses {

namespace {

QLabel *fieldLabel(const QString &text) {
    return styledLabel(text, AppTypography::label());
}

// "New category": the trimmed name, or none on Cancel or a dismissal.
QCoro::Task<std::optional<QString>> askCategoryName(QWidget *from) {
    auto *dialog = new DialogRoute(QStringLiteral("New category"), true);
    auto *field = new AppTextField(QString(), QStringLiteral("e.g. Water, Rent advance"));
    field->setObjectName(names::categoryName);
    field->setAutofocus(true);
    field->setKeyboardType(Qt::ImhNone);
    dialog->body()->addWidget(field);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [dialog] { dialog->close(); });
    // Closes with the trimmed text even when it is empty, so the caller has to treat an empty name
    // like no answer.
    auto *add = AppButton::primary(QStringLiteral("Add"), [dialog, field] { dialog->close(field->text().trimmed()); });
    add->setObjectName(names::categoryAdd);
    dialog->body()->addLayout(actionRow({cancel, add}));
    capitaliseWordsAsTyped(field->field());
    dialog->setObjectName(QStringLiteral("newCategory"));
    return answerAs<QString>(from, dialog);
}

}  // namespace

// The order of the members matters: editing_ is filled first and form_ is then built from the
// member, because the parameter has been moved from by that time. In the same way categoryHolder_
// has to exist before the layout that is set on it.
ExpenseFormSheet::ExpenseFormSheet(state::ProviderContainer &container, DateTime shownDay,
                                   std::optional<Expense> editing, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      editing_(std::move(editing)),
      form_(expenseFormFor(editing_, shownDay, DateTime::now())),
      amount_(new AppTextField(QString(), QStringLiteral("e.g. 500"))),
      what_(new AppTextField(QString(), QStringLiteral("e.g. Vegetables, Milk, Staff salary"))),
      note_(new QPlainTextEdit),
      categoryHolder_(new QWidget),
      categories_(new FlowLayout(categoryHolder_, 8, 8)),
      payments_(nullptr),
      till_(new Chip(QString())),
      save_(AppButton::primary(QStringLiteral("Save expense"), [this] { save(); })) {
    setObjectName(names::expenseForm);
    const RegionConfig &region = *watcher_->read(regionProvider);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);
    QLabel *title = styledLabel(editing_ ? QStringLiteral("Edit expense") : QStringLiteral("Add expense"),
                                AppTypography::headingSmall());
    title->setObjectName(names::formTitle);
    column->addWidget(title);

    column->addWidget(fieldLabel(QStringLiteral("Amount (%1)").arg(region.currencySymbol.trimmed())));
    amount_->setObjectName(names::formAmount);
    amount_->setInputFilter(new MoneyInputFormatter);
    widgets::limitToAmount(amount_, region);
    amount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    amount_->setText(form_.amount);
    // A new expense starts with the amount under the cursor, while an edit opens without taking
    // the focus.
    amount_->setAutofocus(!editing_);
    // From here on form_ follows the field. The text came from form_ itself, so it is set before
    // the connection is made.
    connect(amount_, &AppTextField::textChanged, this, [this](const QString &text) { form_.amount = text; });
    column->addWidget(amount_);

    column->addWidget(fieldLabel(QStringLiteral("What for?")));
    what_->setObjectName(names::formWhat);
    what_->setText(form_.title);
    connect(what_, &AppTextField::textChanged, this, [this](const QString &text) { form_.title = text; });
    column->addWidget(what_);

    column->addWidget(fieldLabel(QStringLiteral("Category")));
    categories_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(categoryHolder_);

    column->addWidget(fieldLabel(QStringLiteral("Paid by")));
    auto *paymentHolder = new QWidget;
    payments_ = new FlowLayout(paymentHolder, 8, 8);
    payments_->setContentsMargins(0, 0, 0, 0);
    for (const QString &method : paymentChips(region.upiEnabled)) {
        auto *chip = new Chip(method);
        chip->setObjectName(names::formPayment(method));
        // A checkable button toggles itself on a click. showState then sets every payment chip
        // from form_, so a second tap on the chosen method leaves it ticked instead of clearing
        // it.
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, method] { selectPayment(method); });
        payments_->addWidget(chip);
    }
    column->addWidget(paymentHolder);

    // A chip as wide as the form: rounded, and tinted in the accent while ticked.
    till_->setObjectName(names::formTill);
    // With a fixed vertical policy the height is the button's own hint or its minimum height,
    // whichever is larger. That is why eventFilter can size the row through the minimum height
    // alone.
    till_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    till_->setMinimumHeight(56);
    auto *tillRow = new QHBoxLayout(till_);
    tillRow->setContentsMargins(10, 6, 10, 6);
    // The box only shows the flag; the whole row is the control.
    tillBox_ = Icon::label(Icon::checkBoxOutline, AppColors::textSecondary(), 24);
    tillBox_->setObjectName(QStringLiteral("expenseForm.tillBox"));
    // The click has to reach till_ under the label, since only the button is connected to a
    // handler.
    tillBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tillRow->addWidget(tillBox_);
    auto *tillTexts = new QVBoxLayout;
    tillTexts->setSpacing(2);
    tillTexts->addWidget(styledLabel(QStringLiteral("Paid out of the till"), AppTypography::bodyLarge()));
    tillHelp_ = styledLabel(QStringLiteral("Takes it off this shift's expected cash. Leave off if it came from "
                                           "somewhere else."),
                            AppTypography::bodySmall());
    tillHelp_->setWordWrap(true);
    tillHelp_->setProperty("tone", QStringLiteral("secondary"));
    tillTexts->addWidget(tillHelp_);
    // The same goes for both text labels: a tap on the words must toggle the row too.
    for (int i = 0; i < tillTexts->count(); ++i)
        tillTexts->itemAt(i)->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    tillRow->addLayout(tillTexts, 1);
    // A button sizes itself by its own text, not by the layout it holds: it takes the height the
    // wrapped help needs at its width (two lines on a phone).
    till_->installEventFilter(this);
    // Flips the flag in form_ rather than reading it from the button; showState then brings the
    // button and the drawn box into line with it.
    connect(till_, &QPushButton::clicked, this, [this] {
        form_.fromTill = !form_.fromTill;
        showState();
    });
    column->addWidget(till_);

    column->addWidget(fieldLabel(QStringLiteral("Note (optional)")));
    note_->setObjectName(names::formNote);
    note_->setPlaceholderText(QStringLiteral("Any extra detail"));
    note_->setPlainText(form_.note);
    // Room for two lines of text and 32 pixels more: a line spacing of 18 gives a height of 68. A
    // longer note scrolls inside the box.
    note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 32);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { form_.note = note_->toPlainText(); });
    column->addWidget(note_);

    save_->setObjectName(names::formSave);
    save_->setFillWidth();
    column->addWidget(save_);
    column->addStretch(1);
    // Has to come last, because refresh and showState use the till row, its box and the payment
    // chips made above.
    watcher_->rebuild();
}

// Compares the wanted category names with those last shown and rebuilds the chips only on a
// difference, so another change in the settings leaves them alone. The ticks and the till row are
// brought up to date either way.
void ExpenseFormSheet::refresh() {
    const QStringList custom = watcher_->watch(settingsProvider)->customExpenseCategories;
    const QStringList chips = categoryChips(custom);
    // shownCategories_ starts empty and the built-in names are always in the list, so the first
    // pass builds the chips.
    if (chips != shownCategories_) {
        shownCategories_ = chips;
        clearLayout(categories_);
        for (const QString &name : chips) {
            auto *chip = new Chip(name);
            chip->setIcon(Icon::icon(expenseCategoryIcon(name), AppColors::textSecondary(), 18));
            // showState finds the chip again by this object name, so both places must form it with
            // the same function.
            chip->setObjectName(names::formCategory(name));
            chip->setCheckable(true);
            HandTap::Handlers handlers;
            handlers.onTap = [this, name] { selectCategory(name); };
            // Only names in the custom list get a long press, as removeCategory works on that
            // list.
            if (custom.contains(name)) handlers.onLongPress = [this, name] { removeCategory(name); };
            HandTap::on(chip, handlers);
            categories_->addWidget(chip);
        }
        // This chip opens the name dialog and is no choice itself: it is not checkable, and it
        // stays out of shownCategories_, so showState passes it by. It is made anew with the
        // others to remain last.
        auto *add = new Chip(QStringLiteral("New"));
        add->setIcon(Icon::icon(Icon::add, AppColors::textSecondary(), 18));
        add->setObjectName(names::formNewCategory);
        connect(add, &QPushButton::clicked, this, [this] { addCategory(); });
        categories_->addWidget(add);
    }
    showState();
}

// Copies form_ into the chips and the till row. It changes nothing in form_, so it can run after
// any change and as often as needed.
void ExpenseFormSheet::showState() {
    // An edited expense may carry a category that is no longer in the list. No chip is ticked
    // then, and form_ keeps the old name, which is saved again unless another chip is chosen.
    for (const QString &name : shownCategories_)
        if (auto *chip = findChild<QPushButton *>(names::formCategory(name))) chip->setChecked(name == form_.category);
    // The payment chips are built once in the constructor, while the region is looked up afresh
    // here. A method without a chip is skipped by the null check.
    for (const QString &method : paymentChips(watcher_->watch(regionProvider)->upiEnabled))
        if (auto *chip = findChild<QPushButton *>(names::formPayment(method)))
            chip->setChecked(method == form_.paymentMethod);
    // Asked on each call, so the row follows the shift as it is now and not as it was when the
    // form opened.
    const bool hasShift = dayclose::tillSessionIdNow(watcher_->container()).has_value();
    const bool tillRow = tillRowVisible(form_, hasShift);
    // Once shown, the row keeps its place when another payment hides it: the note and Save under
    // it do not jump under the finger. A form that never offers it has no gap for it.
    if (tillRow && !till_->sizePolicy().retainSizeWhenHidden()) {
        // sizePolicy returns a copy, so it has to be set again to take effect; starting from it
        // keeps the fixed height chosen in the constructor.
        QSizePolicy keepPlace = till_->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        till_->setSizePolicy(keepPlace);
    }
    till_->setVisible(tillRow);
    till_->setChecked(form_.fromTill);
    tillBox_->setText(Icon::glyph(form_.fromTill ? Icon::checkBox : Icon::checkBoxOutline));
    // The style sheet carries the icon font as well as the colour, so both are written together
    // whenever the flag changes.
    tillBox_->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                                .arg(Icon::css(24), cssColor(form_.fromTill ? AppColors::neonGreen()
                                                                            : AppColors::textSecondary())));
}

void ExpenseFormSheet::selectCategory(const QString &category) {
    form_.category = category;
    showState();
}

// Goes through withPaymentMethod so that the till flag cannot outlive Cash: a change from Cash to
// Card and back to Cash leaves the flag off.
void ExpenseFormSheet::selectPayment(const QString &method) {
    form_ = withPaymentMethod(form_, method);
    showState();
}

// Asks for a name, adds it to the settings and then selects it. Nothing happens on Cancel or an
// empty name. If the chip is not there yet when the name is selected, showState skips it, and the
// next refresh builds and ticks it. A name that is already built in gets no second chip, as
// categoryChips leaves it out.
void ExpenseFormSheet::addCategory() {
    widgets::start(this, QStringLiteral("Expenses"), [this]() -> QCoro::Task<> {
        auto asking = askCategoryName(this);
        const std::optional<QString> name = co_await widgets::bound(this, std::move(asking));
        if (!name || name->isEmpty()) co_return;
        auto adding = watcher_->notifier(settingsProvider).addExpenseCategory(*name);
        co_await widgets::bound(this, std::move(adding));
        selectCategory(*name);
    });
}

// Removes the name from the settings after a confirmation. Expenses already filed under it are not
// touched here.
void ExpenseFormSheet::removeCategory(const QString &category) {
    widgets::start(this, QStringLiteral("Expenses"), [this, category]() -> QCoro::Task<> {
        const ConfirmText question{
            .title = QStringLiteral("Remove category?"),
            .message = QStringLiteral("“%1” will be removed from the list.").arg(category),
            .confirmLabel = QStringLiteral("Remove"),
            .destructive = true,
        };
        auto asking = showConfirmDialog(this, question);
        const bool confirmed = co_await widgets::bound(this, std::move(asking));
        if (!confirmed) co_return;
        auto removing = watcher_->notifier(settingsProvider).removeExpenseCategory(category);
        co_await widgets::bound(this, std::move(removing));
        // The form must not stay on a name that was just removed, so it falls back to the built-in
        // category that a new form starts with. An expense being edited will then be saved under
        // that category.
        if (form_.category == category) selectCategory(QStringLiteral("Ingredients"));
    });
}

// Checks the input, builds the expense and stores it in a task. The button's loading state marks a
// save in progress, and a second call returns at once while it is on.
void ExpenseFormSheet::save() {
    if (save_->isLoading()) return;
    if (!widgets::formInputGood(this)) return;
    // The shift is looked up at the moment of saving, not when the form opened. The new id is used
    // for a new expense only; an edit keeps its own.
    const auto expense =
        expenseToSave(form_, editing_, dayclose::tillSessionIdNow(watcher_->container()), ids::newUuid());
    if (!expense) {
        showSnackBar(this, {.text = QStringLiteral("Enter a valid amount")});
        return;
    }
    // Set only after the checks, so a refused amount leaves the button ready for another try.
    save_->setLoading(true);
    widgets::start(this, QStringLiteral("Expenses"), [this, expense = *expense]() -> QCoro::Task<> {
        QString failure;
        try {
            // Edits go through add as well, carrying the id of the expense they came from.
            auto adding = watcher_->notifier(expensesProvider).add(expense);
            co_await widgets::bound(this, std::move(adding));
        } catch (...) {
            failure = utils::currentCause();
        }
        // failure is still null when the catch block did not run, which is what marks success.
        if (failure.isNull()) {
            // Loading is left on while the sheet closes, so save cannot run a second time on the
            // way out.
            if (Route *route = Route::of(this)) route->close();
            co_return;
        }
        logLine(QStringLiteral("[Expenses] save failed: %1").arg(failure));
        // form_ still holds everything that was typed, so the user can try again from the same
        // form.
        save_->setLoading(false);
        // The list comes first because each save of a new expense takes a new id: if the first try
        // was stored before the error came, a retry would enter it twice.
        showSnackBar(this, {.text = QStringLiteral("Save failed — check the list before retrying.")});
    });
}

// Fits the till row to its wrapped help text each time the button is resized, first the label and
// then the button around it.
bool ExpenseFormSheet::eventFilter(QObject *watched, QEvent *event) {
    if (watched == till_ && event->type() == QEvent::Resize && till_->layout()) {
        // The help's lines at the width it gets, and the button as tall as its rows.
        const QMargins margins = till_->layout()->contentsMargins();
        const int textWidth =
            tillHelp_->width() > 0 ? tillHelp_->width() : till_->width() - margins.left() - margins.right();
        // This is a height in pixels for the wrapped text, not a count of lines.
        const int lines = tillHelp_->heightForWidth(textWidth);
        // A new minimum height can cause another resize and so another call. Setting it only when
        // it differs lets the sizes settle instead of going round.
        if (tillHelp_->minimumHeight() != lines) tillHelp_->setMinimumHeight(lines);
        // The layout's own margins are part of its total height. Rows that need 70 pixels give 74,
        // and rows that need 40 give the floor of 56 set in the constructor.
        const int needed = std::max(56, till_->layout()->totalHeightForWidth(till_->width()) + 4);
        if (till_->minimumHeight() != needed) till_->setMinimumHeight(needed);
    }
    // The event is passed on and not swallowed, so the button still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace features::expenses
