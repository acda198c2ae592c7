/*
 * Edits one purchase line and keeps it in row_, with the numbers held as typed text. A user's edit
 * goes into row_ first and is then announced by changed(), so a listener can read the new line
 * through row(). In the other direction setRow() replaces row_ and brings every control in step
 * with it, including the total and the tax chip, which are not updated by the edit handlers
 * themselves. A linked stock item locks name, unit and category. Resizing only moves the same six
 * fields between one line and two.
 */
#include "features/purchases/entry_row_card.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/picker_field.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/purchases/object_names.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::purchases {

namespace {

// Compared with the contents width of the card, not with the width of this widget.
constexpr int kOneLineWidth = 560;
constexpr int kTotalWidth = 124;  // "AED 12,345.00" in the small price style

// The keyboard type is only a hint for on-screen keyboards; the input filter is what acts on typed
// text.
AppTextField *numberField(const QString &label) {
    auto *field = new AppTextField(label);
    field->setInputFilter(new MoneyInputFormatter);
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    return field;
}

// A field's label above a control, as the text fields show theirs. With `locked`, also a
// read-only line in its place (the text and a lock whose tooltip says why), shown while the row
// follows a stock item.
QWidget *labelled(const QString &label, QWidget *control, QWidget **lockedOut = nullptr, QLabel **lockedText = nullptr,
                  const QString &why = QString()) {
    QWidget *box = labelledField(label, control);
    // lockedOut and lockedText go together: with the first one set, the second is written without
    // a check.
    if (lockedOut) {
        *lockedOut = new QWidget;
        (*lockedOut)->setMinimumHeight(44);
        auto *line = new QHBoxLayout(*lockedOut);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        *lockedText = styledLabel(QString(), AppTypography::bodyMedium());
        line->addWidget(*lockedText, 1);
        QLabel *lock = Icon::label(Icon::lock, AppColors::textMuted(), 16);
        lock->setToolTip(why);
        line->addWidget(lock);
        // Control and locked line share the box, so one of them has to be hidden; showLinked()
        // does that for unit and category.
        box->layout()->addWidget(*lockedOut);
    }
    return box;
}

// Setting a text moves the cursor to its end, which would disturb someone typing in the middle, so
// an equal text is left alone.
void setIfDifferent(AppTextField *field, const QString &text) {
    if (field->text() != text) field->setText(text);
}

}  // namespace

QWidget *labelledField(const QString &label, QWidget *control) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *title = captionLabel(label);
    column->addWidget(title);
    column->addWidget(control);
    return box;
}

EntryRowCard::EntryRowCard(int index, const RegionConfig &region, QWidget *parent) : QWidget(parent) {
    // The width it is given decides one line or two, so its own minimum must not hold it wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, 12);
    outer->addWidget(card_);
    // Relies on AppCard having a vertical box layout; the cast does not check it.
    auto *column = static_cast<QVBoxLayout *>(card_->layout());
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    item_ = new AppTextField(QStringLiteral("Item"), QStringLiteral("Type name or pick…"));
    pick_ = new IconButton(Icon::inventory, QStringLiteral("Link inventory item"));
    pick_->setColour(AppColors::neonGreen());
    item_->setSuffix(pick_);
    // The filter sits on the inner field, since that is the widget which receives the mouse
    // events.
    item_->field()->installEventFilter(this);
    top->addWidget(item_, 1);
    // A tap switches the row between the settings' rate (the chip chosen) and no tax.
    taxChip_ = new Chip(QString());
    taxChip_->setMinimumHeight(44);
    top->addWidget(taxChip_, 0, Qt::AlignBottom);
    delete_ = new IconButton(Icon::deleteOutline, QStringLiteral("Remove row"));
    delete_->setColour(AppColors::error());
    top->addWidget(delete_, 0, Qt::AlignBottom);
    column->addLayout(top);

    qty_ = numberField(QStringLiteral("Qty"));
    widgets::limitToQuantity(qty_, region);
    unit_ = new DropDown;
    unit_->addItems(unitChoices());
    unit_->setMinimumHeight(44);
    // The width hint follows the minimum length set below instead of the longest entry, so a long
    // name cannot push the other fields aside.
    unit_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    unit_->setMinimumContentsLength(3);
    unitBox_ = labelled(QStringLiteral("Unit"), unit_, &unitLockedRow_, &unitLocked_,
                        QStringLiteral("Unit follows the inventory item"));
    category_ = new DropDown;
    category_->setMinimumHeight(44);
    category_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    category_->setMinimumContentsLength(5);
    categoryBox_ = labelled(QStringLiteral("Category"), category_, &categoryLockedRow_, &categoryLocked_,
                            QStringLiteral("Category follows the inventory item"));
    unitCost_ = numberField(QStringLiteral("Unit Cost (%1)").arg(region.currencySymbol.trimmed()));
    widgets::limitToAmount(unitCost_, region);
    discount_ = numberField(QStringLiteral("Disc."));
    widgets::limitToAmount(discount_, region);
    total_ = new PriceText(0, AppTypography::priceSmall());
    total_->setMinimumHeight(44);
    totalBox_ = labelled(QStringLiteral("Total"), total_);
    totalBox_->setFixedWidth(kTotalWidth);
    fields_ = new QGridLayout;
    fields_->setHorizontalSpacing(8);
    fields_->setVerticalSpacing(8);
    column->addLayout(fields_);

    connect(item_, &AppTextField::textChanged, this, [this](const QString &text) {
        // For a linked row the field shows the stock item's name. Returning here keeps that text
        // out of row_.name when setRow() fills the field.
        if (row_.linked) return;
        row_.name = text;
        emit changed();
    });
    connect(pick_, &QAbstractButton::clicked, this, &EntryRowCard::pickRequested);
    connect(taxChip_, &QPushButton::clicked, this, [this] {
        // Only the row is changed here; the chip's checked state is set from it in setRow().
        row_.noTax = !row_.noTax;
        emit changed();
    });
    connect(delete_, &QAbstractButton::clicked, this, &EntryRowCard::deleteRequested);
    // Ties a field to one text member of the row. The inner lambda copies the member pointer, so
    // it stays valid after this helper goes out of scope.
    const auto number = [this](AppTextField *field, QString EntryRow::*member) {
        connect(field, &AppTextField::textChanged, this, [this, member](const QString &text) {
            row_.*member = text;
            emit changed();
        });
    };
    number(qty_, &EntryRow::qty);
    number(unitCost_, &EntryRow::unitCost);
    number(discount_, &EntryRow::discount);
    // activated comes from a choice by the user, not from a change made in code, so filling the
    // combo boxes does not write back into the row.
    connect(unit_, &QComboBox::activated, this, [this](int index) {
        row_.unit = unit_->itemText(index);
        emit changed();
    });
    connect(category_, &QComboBox::activated, this, [this](int index) {
        // The entry is recognised by its data, so its visible text can change freely.
        if (category_->itemData(index).toString() == kNewCategoryValue) {
            fillCategories();  // the row keeps its category until the dialog answers
            emit newCategoryRequested();
            return;
        }
        row_.category = category_->itemText(index);
        emit changed();
    });
    name(index);
    // Shows the empty row, which also settles what is visible: no item is linked, so the combo
    // boxes appear and the locked lines hide.
    setRow(row_);
    placeFields();
}

// Every control of the row carries the index in its object name, so all of them are renamed
// together when setIndex() gives a new one.
void EntryRowCard::name(int index) {
    item_->setObjectName(names::row(index, "item"));
    pick_->setObjectName(names::row(index, "pick"));
    taxChip_->setObjectName(names::row(index, "taxChip"));
    delete_->setObjectName(names::row(index, "delete"));
    qty_->setObjectName(names::row(index, "qty"));
    unit_->setObjectName(names::row(index, "unit"));
    category_->setObjectName(names::row(index, "category"));
    unitCost_->setObjectName(names::row(index, "unitCost"));
    discount_->setObjectName(names::row(index, "discount"));
    total_->setObjectName(names::row(index, "total"));
}

void EntryRowCard::setIndex(int index) {
    name(index);
}

void EntryRowCard::setRow(const EntryRow &row) {
    // Comes before the controls are touched, because the text handler of the item field reads
    // row_.linked while the new text is set.
    row_ = row;
    const QString itemText = row_.linked ? row_.linked->name : row_.name;
    if (item_->text() != itemText) {
        item_->setText(itemText);
        // Setting the text leaves the cursor at the end, where a long name would show only its
        // tail. A focused field is left out, as someone is typing there.
        if (!item_->field()->hasFocus()) item_->field()->setCursorPosition(0);  // show the name's start
    }
    setIfDifferent(qty_, row_.qty);
    setIfDifferent(unitCost_, row_.unitCost);
    setIfDifferent(discount_, row_.discount);
    total_->setAmount(rowGross(row_));
    taxChip_->setChecked(!row_.noTax);
    showLinked();
}

// Switches between typing and following a stock item. The locked texts are filled in both cases,
// but the category comes from the item while the unit is read from the row.
void EntryRowCard::showLinked() {
    const bool linked = row_.linked.has_value();
    item_->setReadOnly(linked);
    // The hand shows that a linked item can be clicked; eventFilter() turns that click into
    // pickRequested().
    item_->field()->setCursor(linked ? Qt::PointingHandCursor : Qt::IBeamCursor);
    unit_->setVisible(!linked);
    unitLockedRow_->setVisible(linked);
    unitLocked_->setText(row_.unit);
    // shownUnit affects only what the combo box displays; row_.unit stays as it is.
    unit_->setCurrentText(shownUnit(row_.unit));
    category_->setVisible(!linked);
    categoryLockedRow_->setVisible(linked);
    categoryLocked_->setText((linked ? row_.linked->category : row_.category));
    fillCategories();
}

void EntryRowCard::fillCategories() {
    // Keeps the combo box silent while it is emptied and refilled, until the function returns.
    const QSignalBlocker quiet(category_);
    category_->clear();
    for (const QString &name : categoryChoices(custom_, row_.category)) category_->addItem(name, name);
    category_->addItem(QStringLiteral("+ New…"), kNewCategoryValue);
    // Looks the category up by the data stored with each name. If it is not found, the index is -1
    // and nothing is selected.
    category_->setCurrentIndex(category_->findData(row_.category));
}

void EntryRowCard::setTaxText(const QString &text) {
    taxChip_->setLabel(text);
}

void EntryRowCard::setCustomCategories(const QStringList &custom) {
    // An unchanged list skips the rebuild of the combo box.
    if (custom == custom_) return;
    custom_ = custom;
    fillCategories();
}

void EntryRowCard::setDeletable(bool deletable) {
    delete_->setVisible(deletable);
}

void EntryRowCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFields();
}

bool EntryRowCard::eventFilter(QObject *watched, QEvent *event) {
    // Only a linked row reacts, so a click in a typed name just places the cursor. The event is
    // still passed on and the field handles it as usual.
    if (watched == item_->field() && event->type() == QEvent::MouseButtonRelease && row_.linked) emit pickRequested();
    return QWidget::eventFilter(watched, event);
}

// Runs on every resize but rebuilds the grid only when the width crosses the limit: going from 600
// to 580 changes nothing, going to 559 moves to two lines. placed_ forces the first placement,
// when wide_ has no meaning yet.
void EntryRowCard::placeFields() {
    const bool wide = card_->contentsRect().width() >= kOneLineWidth;
    if (placed_ && wide == wide_) return;
    placed_ = true;
    wide_ = wide;
    for (QWidget *w : {static_cast<QWidget *>(qty_), unitBox_, categoryBox_, static_cast<QWidget *>(unitCost_),
                       static_cast<QWidget *>(discount_), totalBox_})
        fields_->removeWidget(w);
    // The grid remembers stretch factors without widgets, so those of columns 3 to 5 would
    // otherwise stay behind in the two-line form.
    for (int c = 0; c < 6; ++c) fields_->setColumnStretch(c, 0);
    if (wide) {
        // Spare width is shared in twelve parts, three each for category and unit cost. The total
        // gets 0, as its box has a fixed width.
        const int stretch[] = {2, 2, 3, 3, 2, 0};
        QWidget *order[] = {qty_, unitBox_, categoryBox_, unitCost_, discount_, totalBox_};
        for (int c = 0; c < 6; ++c) {
            fields_->addWidget(order[c], 0, c);
            fields_->setColumnStretch(c, stretch[c]);
        }
    } else {
        // Two lines of three, with equal stretch so that the columns line up.
        fields_->addWidget(qty_, 0, 0);
        fields_->addWidget(unitBox_, 0, 1);
        fields_->addWidget(categoryBox_, 0, 2);
        fields_->addWidget(unitCost_, 1, 0);
        fields_->addWidget(discount_, 1, 1);
        fields_->addWidget(totalBox_, 1, 2);
        for (int c = 0; c < 3; ++c) fields_->setColumnStretch(c, 1);
    }
}

}  // namespace features::purchases
