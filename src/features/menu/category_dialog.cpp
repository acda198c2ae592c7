/*
 * Builds the dialog that adds or changes one category and hands the result to the categories
 * notifier. The widgets' handlers write into state_, and redraw() goes the other way, bringing the
 * instruction chips, the icon marks and the preview in line with it. save() turns state_ into
 * values through categorySave() and starts an add or an update, depending on whether a category is
 * being edited. Deleting is left to the callback given by the opener, which runs after the dialog
 * has closed.
 */
#include "features/menu/category_dialog.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/menu/menu_messages.h"
#include "features/menu/menu_providers.h"
#include "features/menu/object_names.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace features::menu {

// With a category the dialog edits it, with none it adds one; activeCategories only supplies the
// station chips. state_ is filled before the body runs, so every field can start from it. The
// container is kept by reference and must outlive the dialog.
CategoryDialog::CategoryDialog(const std::optional<Category> &category, const Categories &activeCategories,
                               OnDelete onDelete, state::ProviderContainer &container)
    : DialogRoute(category ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"), true),
      state_(openCategoryDialog(category, activeCategories)),
      onDelete_(std::move(onDelete)),
      container_(container) {
    setObjectName(names::categoryDialog);
    setMaxWidth(380);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    name_ = new AppTextField(QStringLiteral("Category Name *"), QStringLiteral("e.g. Biryani"), content);
    name_->setObjectName(names::categoryName);
    name_->setText(state_.name);
    // Typing does not redraw the dialog: the preview follows the name at the next tap.
    connect(name_, &AppTextField::textChanged, this, [this](const QString &text) { state_.name = text; });
    column->addWidget(name_);

    station_ = new AppTextField(QStringLiteral("Counter / Station (optional)"), QStringLiteral("e.g. JUICE, TEA, CHINESE"),
                                content);
    station_->setObjectName(names::categoryStation);
    station_->setText(state_.station);
    // Only a hint to on-screen keyboards; categorySave() is what makes the stored station upper
    // case.
    station_->field()->setInputMethodHints(Qt::ImhUppercaseOnly);
    connect(station_, &AppTextField::textChanged, this, [this](const QString &text) { state_.station = text; });
    column->addWidget(station_);
    QLabel *note = styledLabel(QStringLiteral("KOT goes to this counter (Counter-wise KOT)"), AppTypography::bodySmall(),
                               content);
    note->setWordWrap(true);
    column->addWidget(note);

    if (!state_.knownStations.isEmpty()) {
        auto *stations = new QWidget(content);
        stations->setObjectName(names::categoryStations);
        auto *flow = new FlowLayout(stations);
        for (const QString &station : state_.knownStations) {
            auto *chip = new Chip(station, std::nullopt, stations);
            chip->setCheckable(false);
            // The tap writes to the field alone and relies on the textChanged handler above to
            // carry the station into state_.
            connect(chip, &QPushButton::clicked, this, [this, station] { station_->setText(station); });
            flow->addWidget(chip);
        }
        column->addWidget(stations);
    }

    column->addWidget(styledLabel(QStringLiteral("Kitchen instructions"), AppTypography::label(), content));
    QLabel *instructionsNote = styledLabel(
        QStringLiteral("One-tap chips staff see when they add a note to an item in this category."),
        AppTypography::bodySmall(), content);
    instructionsNote->setWordWrap(true);
    column->addWidget(instructionsNote);
    instructionBox_ = new QWidget(content);
    instructionBox_->setObjectName(names::categoryInstructions);
    instructionChips_ = new FlowLayout(instructionBox_);
    column->addWidget(instructionBox_);

    auto *addRow = new QHBoxLayout;
    instruction_ = new AppTextField(QString(), QStringLiteral("e.g. No sugar"), content);
    instruction_->setObjectName(names::categoryInstruction);
    // Shared by the Enter key and the "Add" button. The instruction is read from the field only
    // now, not while typing. addInstruction() empties state_.instruction even when it refuses the
    // text, so writing it back clears the field for a blank or a duplicate too.
    auto addInstructionNow = [this] {
        state_.instruction = instruction_->text();
        addInstruction(state_);
        instruction_->setText(state_.instruction);
        redraw();
    };
    connect(instruction_->field(), &QLineEdit::returnPressed, this, addInstructionNow);
    auto *add = AppButton::outlined(QStringLiteral("Add"), addInstructionNow, content);
    add->setObjectName(names::categoryAddInstruction);
    addRow->addWidget(instruction_, 1);
    addRow->addWidget(add, 0, Qt::AlignBottom);
    column->addLayout(addRow);

    column->addWidget(styledLabel(QStringLiteral("Choose Icon:"), AppTypography::label(), content));
    // Six columns of icons at a finger's size in the 200-high box; the dialog is wide enough for
    // all six columns, so the box only scrolls down.
    auto *iconScroll = new QScrollArea(content);
    iconScroll->setObjectName(names::categoryIcons);
    iconScroll->setFixedHeight(200);
    iconScroll->setWidgetResizable(true);
    iconScroll->setFrameShape(QFrame::NoFrame);
    iconScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *iconGrid = new QWidget;
    auto *grid = new QGridLayout(iconGrid);
    grid->setSpacing(4);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList &choices = categoryIconChoices();
    for (int i = 0; i < choices.size(); ++i) {
        auto *icon = new QPushButton(choices[i], iconGrid);
        icon->setCheckable(true);
        icon->setFixedSize(44, 44);
        icon->setCursor(Qt::PointingHandCursor);
        icon->setObjectName(QStringLiteral("categoryDialog.icon.%1").arg(i));
        const QString emoji = choices[i];
        // A click toggles the checkable button by itself, so tapping the chosen icon again would
        // unmark it. redraw() sets all the marks from state_.icon afterwards, which keeps the
        // chosen one marked.
        connect(icon, &QPushButton::clicked, this, [this, emoji] {
            state_.icon = emoji;
            redraw();
        });
        // Fills row by row: icon 8 lands in row 1, column 2, both counted from 0.
        grid->addWidget(icon, i / 6, i % 6);
        // Kept in the order of categoryIconChoices(), because redraw() pairs button and icon by
        // index.
        icons_.push_back(icon);
    }
    iconScroll->setWidget(iconGrid);
    column->addWidget(iconScroll);

    preview_ = styledLabel(categoryPreview(state_), AppTypography::headingSmall(), content);
    preview_->setObjectName(names::categoryPreview);
    column->addWidget(preview_);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Short content gets its full height and long content scrolls: a hint of 380 gives a minimum
    // of 380, a hint of 700 gives 420.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 420));
    body()->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    if (!state_.adding()) {
        // The dialog is narrow: "Delete" takes a row of its own above the other two.
        auto *deleteRow = new QHBoxLayout;
        // The category and the callback are copied into locals first, so nothing of the dialog is
        // used once close() has been called. Reading state_.editing needs no check, since this
        // button is made only while editing. With an empty callback the tap just closes the
        // dialog.
        auto *remove = AppButton::outlined(QStringLiteral("Delete"), [this] {
            const Category category = *state_.editing;
            OnDelete onDelete = onDelete_;
            close();
            if (onDelete) onDelete(category);
        });
        remove->setObjectName(names::categoryDelete);
        remove->setColor(AppColors::error());
        deleteRow->addWidget(remove);
        deleteRow->addStretch(1);
        body()->addLayout(deleteRow);
    }
    actions->addStretch(1);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::categoryCancel);
    auto *saveButton = AppButton::primary(state_.adding() ? QStringLiteral("Create") : QStringLiteral("Save"),
                                          [this] { save(); });
    saveButton->setObjectName(names::categorySave);
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
    body()->addLayout(actions);

    // Must come after all the widgets are made, since it touches the chip box, the icons and the
    // preview. It also makes the first chips: shownInstructions_ is still empty, so it differs
    // from the state whenever the category has instructions.
    redraw();
    // Waits for the next turn of the event loop, by which time open() has pushed the dialog. The
    // field is the timer's context object, so the call is dropped if the field is deleted first.
    // While editing, the focus is not moved to the name.
    if (state_.adding()) QTimer::singleShot(0, name_->field(), [field = name_->field()] { field->setFocus(); });
}

// Makes all the chips anew from state_.instructions and remembers that list, so redraw() can tell
// when they are out of date.
void CategoryDialog::redrawInstructions() {
    shownInstructions_ = state_.instructions;
    // takeAt() only takes the item out of the layout, so the chip and its layout item both have to
    // be deleted here. The chips go at once, not at a later event, which is why a chip's own click
    // handler must not call this directly.
    while (QLayoutItem *item = instructionChips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < state_.instructions.size(); ++i) {
        const QString text = state_.instructions[i];
        auto *chip = new Chip(text, std::nullopt, instructionBox_);
        chip->setCheckable(false);
        // The remove mark after the text.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setIcon(Icon::icon(Icon::close, AppColors::textSecondary(), 16));
        chip->setObjectName(QStringLiteral("categoryDialog.instruction.%1").arg(i));
        // The text leaves the state at once, but the redraw waits for the event loop: it deletes
        // this very chip, whose clicked signal is still being delivered. The text is captured by
        // value, so it does not depend on the chip or its index.
        connect(chip, &QPushButton::clicked, this, [this, text] {
            state_.instructions.removeAll(text);
            QTimer::singleShot(0, this, [this] { redraw(); });
        });
        instructionChips_->addWidget(chip);
    }
}

// Brings the widgets in line with state_; call it after each change to the instructions or the
// icon. The text fields are not written here, so the typing position is left alone.
void CategoryDialog::redraw() {
    // An icon tap leaves the list as it was, so the chips are kept and only the marks and the
    // preview change.
    if (state_.instructions != shownInstructions_) redrawInstructions();
    instructionBox_->setVisible(!state_.instructions.isEmpty());
    const QStringList &choices = categoryIconChoices();
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        icons_[i]->setCheckable(true);
        // A category whose icon is not among the choices has no button marked; the preview still
        // shows that icon, and saving keeps it until another is tapped.
        icons_[i]->setChecked(choices[int(i)] == state_.icon);
    }
    preview_->setText(categoryPreview(state_));
}

void CategoryDialog::save() {
    const std::optional<CategorySave> values = categorySave(state_);
    // With a blank name nothing is sent and the dialog stays open with what was typed.
    if (!values) return;
    // The operation is given the parent widget, not the dialog, because the dialog closes below
    // without looking at the outcome.
    QWidget *from = parentWidget();
    if (state_.editing) {
        // Starts from the category as it was when the dialog opened and replaces the four values
        // edited here. While editing, the counter is a string even when the station is blank, so a
        // cleared station is passed on as "".
        Category updated = state_.editing->copyWith(values->name, values->emoji, values->counter, values->instructions);
        runMenuOperation(from, container_.notifier(categoriesProvider).update(std::move(updated)),
                         QStringLiteral("Could not save the category"));
    } else {
        runMenuOperation(from,
                         container_.notifier(categoriesProvider)
                             .add(values->name, values->emoji, values->counter, values->instructions),
                         QStringLiteral("Could not save the category"));
    }
    close();
}

// The categories are read once, so the station chips do not follow changes made while the dialog
// is open.
CategoryDialog *CategoryDialog::open(QWidget *from, const std::optional<Category> &category, OnDelete onDelete,
                                     state::ProviderContainer &container) {
    auto *dialog = new CategoryDialog(category, container.read(categoriesProvider), std::move(onDelete), container);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

}  // namespace features::menu
