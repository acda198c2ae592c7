/*
 * Shows the purchase form, keeps it in form_ while the user edits, and saves it as a new or
 * updated bill. Field signals write into form_, while the item rows live in their cards and are
 * copied back by rowsChanged(). showForm() and showTotals() then bring the widgets in line with
 * form_, and refresh() does the same after a settings or shift change. Pickers and the save run as
 * coroutines tied to the screen, so what they touch after a wait may have changed or gone. A save
 * passes the input checks, becomes a draft, goes to the saver and closes the page once a bill
 * comes back.
 */
#include "features/purchases/purchase_entry_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/utils/log.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/picker_field.h"
#include "core/widgets/price_text.h"
#include "core/widgets/row_check_box.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/credit/parties_providers.h"
#include "features/dashboard/date_picker_dialog.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/page_navigation.h"
#include "features/dayclose/shift_gate.h"
#include "features/inventory/inventory_providers.h"
#include "features/purchases/entry_row_card.h"
#include "features/purchases/object_names.h"
#include "features/purchases/purchase_list_model.h"
#include "features/purchases/purchase_pickers.h"
#include "features/purchases/purchases_log.h"
#include "features/purchases/purchases_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::purchases {

namespace {

// showForm() finds the form's credit days among these values, so the default of 15 for a new form
// has to stay in the list.
const int kCreditDayChoices[] = {7, 15, 30, 45, 60};

// Two exclusive choices, each segment named for the tests and the pictures.
SegmentedSwitch *choiceSwitch(const QString &first, const QString &firstName, const QString &second,
                              const QString &secondName) {
    auto *choices = new SegmentedSwitch({first, second});
    choices->segment(0)->setObjectName(firstName);
    choices->segment(1)->setObjectName(secondName);
    for (int i = 0; i < 2; ++i) choices->segment(i)->setMinimumWidth(96);
    return choices;
}

// Two fields side by side, stacked on a narrow screen (`resizeEvent` turns them).
QWidget *pair(QWidget *left, QWidget *right, std::vector<QBoxLayout *> &pairs) {
    auto *row = new QWidget;
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    // The vector only borrows the layout, which belongs to the row widget; both live as long as
    // the screen, so resizeEvent() can use the pointer.
    pairs.push_back(layout);
    return row;
}

// At a width of 559 the pairs are stacked; at 560 they stand side by side.
constexpr int kStackedBelow = 560;

QHBoxLayout *totalRow(QWidget *label, QWidget *value) {
    auto *row = new QHBoxLayout;
    row->addWidget(label, 1);
    row->addWidget(value, 0, Qt::AlignRight);
    return row;
}

}  // namespace

// Fills form_ first, then builds the widgets from it in page order, and finally runs the first
// rebuild. A bill in `existing` makes this an edit, which changes the title and the save button,
// hides the till box and sends the save to update().
PurchaseEntryScreen::PurchaseEntryScreen(state::ProviderContainer &container, std::optional<PurchaseBill> existing,
                                         QWidget *parent)
    : settings::WatchedWidget(container, parent), existing_(std::move(existing)) {
    setObjectName(names::entry);
    const auto settings = watcher_->read(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings->country);
    gstPercentage_ = settings->gstPercentage;
    form_.date = DateTime::now();
    if (existing_) {
        const InventoryRepository stock = watcher_->read(inventory::inventoryRepositoryProvider);
        // The lookup copies the stock item into the form, so the row does not depend on the
        // repository afterwards. The lambda may borrow `stock` because formOf() calls it before
        // returning.
        form_ = formOf(*existing_, watcher_->read(credit::partiesProvider), [&stock](const QString &id) {
            const auto item = stock.getItemById(id);
            return item ? std::optional<InventoryItem>(*item) : std::nullopt;
        });
    }

    auto *page = settings::installPage(
        this, existing_ ? QStringLiteral("Edit ") + existing_->number : QStringLiteral("Purchase Entry"));
    QVBoxLayout *column = page->column();
    column->setSpacing(12);

    supplier_ = new PickerField(QStringLiteral("Tap to select…"));
    supplier_->setObjectName(names::supplier);
    connect(supplier_, &QPushButton::clicked, this, [this] { pickSupplier(); });
    invoiceNo_ = new AppTextField(QStringLiteral("Supplier Invoice No."));
    invoiceNo_->setObjectName(names::invoiceNo);
    invoiceNo_->setText(form_.invoiceNo);
    connect(invoiceNo_, &AppTextField::textChanged, this, [this](const QString &text) { form_.invoiceNo = text; });
    column->addWidget(pair(labelledField(QStringLiteral("Supplier"), supplier_), invoiceNo_, pairs_));

    date_ = new PickerField;
    date_->setObjectName(names::date);
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    auto *payment = new QWidget;
    auto *paymentRow = new QHBoxLayout(payment);
    paymentRow->setContentsMargins(0, 0, 0, 0);
    auto *paymentChoices = choiceSwitch(QStringLiteral("Credit"), names::credit, QStringLiteral("Cash"), names::cash);
    credit_ = paymentChoices->segment(0);
    cash_ = paymentChoices->segment(1);
    // clicked comes from the user and not from setChecked(), so showForm() can set the segments
    // without running these handlers again.
    connect(credit_, &QPushButton::clicked, this, [this] { setPaymentType(QStringLiteral("Credit")); });
    connect(cash_, &QPushButton::clicked, this, [this] { setPaymentType(QStringLiteral("Cash")); });
    paymentRow->addWidget(paymentChoices);
    paymentRow->addStretch(1);
    column->addWidget(pair(labelledField(QStringLiteral("Invoice Date"), date_),
                           labelledField(QStringLiteral("Payment Type"), payment), pairs_));

    paidFromTill_ = new RowCheckBox(QStringLiteral("Paid out of the till — takes it off this shift's expected cash"));
    paidFromTill_->setObjectName(names::paidFromTill);
    paidFromTill_->setMinimumHeight(44);
    // toggled also fires on setChecked(), which is why showForm() blocks this box's signals while
    // it sets it.
    connect(paidFromTill_, &QCheckBox::toggled, this, [this](bool on) { form_.paidFromTill = on; });
    column->addWidget(paidFromTill_);

    auto *taxRow = new QBoxLayout(QBoxLayout::LeftToRight);
    taxRow->setSpacing(12);
    // This row is built by hand instead of with pair(), so it has to be added to pairs_ here to be
    // stacked with the others.
    pairs_.push_back(taxRow);
    auto *taxBox = new QWidget;
    auto *taxChips = new QHBoxLayout;
    auto *taxChoices =
        choiceSwitch(QStringLiteral("Inclusive"), names::inclusive, QStringLiteral("Exclusive"), names::exclusive);
    inclusive_ = taxChoices->segment(0);
    exclusive_ = taxChoices->segment(1);
    // Both handlers keep their own copy of this lambda, since the local one ends with the
    // constructor. The totals are shown again because the same typed costs mean other amounts once
    // tax is included in them.
    const auto setInclusive = [this](bool on) {
        form_.pricesIncludeTax = on;
        showForm();
        showTotals();
    };
    connect(inclusive_, &QPushButton::clicked, this, [setInclusive] { setInclusive(true); });
    connect(exclusive_, &QPushButton::clicked, this, [setInclusive] { setInclusive(false); });
    taxChips->addWidget(taxChoices);
    taxChips->addStretch(1);
    auto *taxColumn = new QVBoxLayout(taxBox);
    taxColumn->setContentsMargins(0, 0, 0, 0);
    taxType_ = captionLabel(QString());
    taxColumn->addWidget(taxType_);
    taxColumn->addLayout(taxChips);
    taxRow->addWidget(taxBox, 1);
    creditDays_ = new DropDown;
    creditDays_->setObjectName(names::creditDays);
    creditDays_->setMinimumHeight(44);
    // The number of days is kept as the item's data, so reading and finding a choice does not
    // depend on its text.
    for (int days : kCreditDayChoices) creditDays_->addItem(QStringLiteral("%1 days").arg(days), days);
    // activated is sent only when the user chooses, so the setCurrentIndex() in showForm() does
    // not write back into form_.
    connect(creditDays_, &QComboBox::activated, this,
            [this](int index) { form_.creditDays = creditDays_->itemData(index).toInt(); });
    creditDaysBox_ = labelledField(QStringLiteral("Credit Days"), creditDays_);
    taxRow->addWidget(creditDaysBox_, 1);
    column->addLayout(taxRow);

    auto *itemsHead = new QHBoxLayout;
    itemsHead->addWidget(styledLabel(QStringLiteral("ITEMS"), AppTypography::label()), 1);
    // addRowCard() only creates the card; rowsChanged() then copies it into form_ and lets the
    // cards be deleted once there are two.
    auto *addRow = AppButton::outlined(QStringLiteral("Add Row"), [this] {
        addRowCard(EntryRow{});
        rowsChanged();
    });
    addRow->setObjectName(names::addRow);
    itemsHead->addWidget(addRow);
    column->addLayout(itemsHead);
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setSpacing(10);
    column->addLayout(rowsColumn_);
    // Loops over form_.rows directly, so addRowCard() must not change that vector.
    for (const EntryRow &row : form_.rows) addRowCard(row);

    const QString taxWord = region.taxName;
    auto *totals = new AppCard;
    auto *totalsColumn = static_cast<QVBoxLayout *>(totals->layout());
    totalsColumn->setSpacing(8);
    subtotal_ = new PriceText(0, AppTypography::priceSmall());
    subtotal_->setObjectName(names::subtotal);
    totalsColumn->addLayout(totalRow(
        styledLabel(QStringLiteral("Sub Total (ex-%1)").arg(taxWord), AppTypography::bodyMedium()), subtotal_));
    billDiscount_ = new AppTextField(QString(), QStringLiteral("0.00"));
    billDiscount_->setObjectName(names::billDiscount);
    billDiscount_->setInputFilter(new MoneyInputFormatter);
    widgets::limitToAmount(billDiscount_, region);
    billDiscount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    billDiscount_->field()->setAlignment(Qt::AlignRight);
    billDiscount_->setFixedWidth(140);
    // Set before the signal is connected, so filling in the stored discount does not call
    // showTotals() while the tax and grand total widgets do not exist yet.
    billDiscount_->setText(form_.billDiscount);
    connect(billDiscount_, &AppTextField::textChanged, this, [this](const QString &text) {
        form_.billDiscount = text;
        showTotals();
    });
    totalsColumn->addLayout(
        totalRow(styledLabel(QStringLiteral("Discount"), AppTypography::bodyMedium()), billDiscount_));
    afterDiscount_ = new PriceText(0, AppTypography::priceSmall());
    afterDiscount_->setObjectName(names::afterDiscount);
    totalsColumn->addLayout(
        totalRow(styledLabel(QStringLiteral("After Discount"), AppTypography::bodyMedium()), afterDiscount_));
    taxLabel_ = styledLabel(QString(), AppTypography::bodyMedium());
    taxLabel_->setObjectName(names::taxLabel);
    tax_ = new PriceText(0, AppTypography::priceSmall());
    tax_->setObjectName(names::tax);
    totalsColumn->addLayout(totalRow(taxLabel_, tax_));
    taxSplit_ = styledLabel(QString(), AppTypography::bodySmall());
    taxSplit_->setObjectName(names::taxSplit);
    taxSplit_->setAlignment(Qt::AlignRight);
    taxSplit_->setProperty("tone", QStringLiteral("secondary"));
    totalsColumn->addWidget(taxSplit_);
    totalsColumn->addWidget(dividerLine());
    grand_ = new PriceText(0, AppTypography::priceLarge());
    grand_->setObjectName(names::grandTotal);
    // The large figure goes under its label on a phone, where the two do not fit one line.
    auto *grandRow = new QBoxLayout(QBoxLayout::LeftToRight);
    grandRow->addWidget(styledLabel(QStringLiteral("GRAND TOTAL"), AppTypography::headingSmall()), 1);
    grandRow->addWidget(grand_, 0, Qt::AlignRight);
    // Lets the grand total turn together with the paired fields in resizeEvent().
    pairs_.push_back(grandRow);
    totalsColumn->addLayout(grandRow);
    column->addWidget(totals);

    // Two lines of remarks (a supplier's note, a delivery detail).
    column->addWidget(styledLabel(QStringLiteral("Remarks"), AppTypography::label()));
    remarks_ = new QPlainTextEdit;
    remarks_->setObjectName(names::remarks);
    remarks_->setPlainText(form_.remarks);
    remarks_->setTabChangesFocus(true);
    // Two text lines plus 32 for the frame and margins: a line spacing of 16 gives a height of 64.
    remarks_->setFixedHeight(QFontMetrics(remarks_->font()).lineSpacing() * 2 + 32);
    connect(remarks_, &QPlainTextEdit::textChanged, this, [this] { form_.remarks = remarks_->toPlainText(); });
    column->addWidget(remarks_);

    save_ = AppButton::primary(existing_ ? QStringLiteral("UPDATE PURCHASE") : QStringLiteral("SAVE PURCHASE"),
                               [this] { save(); });
    save_->setObjectName(names::save);
    save_->setFillWidth();
    column->addWidget(save_);
    column->addStretch(1);
    // refresh() writes to labels, cards and totals created above, so the first rebuild has to come
    // after all of them.
    watcher_->rebuild();
}

// One width decides for all the pairs, so the fields and the grand total row change direction at
// the same moment.
void PurchaseEntryScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const auto direction = width() < kStackedBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    for (QBoxLayout *layout : pairs_) layout->setDirection(direction);
}

// Takes over the current settings and shift, then shows the whole form again. gstPercentage_ and
// tillNow_ must be set before showForm() and showTotals(), which read them for the tax chips, the
// till box and the rates. What the user has typed is left alone.
void PurchaseEntryScreen::refresh() {
    const auto &settings = watcher_->watch(settingsProvider);
    // The session itself is not used here; watching it lets a shift that opens or closes bring the
    // till box up to date.
    watcher_->watch(dayclose::currentCashSessionProvider);
    tillNow_ = dayclose::tillSessionIdNow(watcher_->container());
    gstPercentage_ = settings->gstPercentage;
    const QString taxWord = RegionConfig::fromCountry(settings->country).taxName;
    taxType_->setText(QStringLiteral("%1 Type (%2)").arg(taxWord, rateText(gstPercentage_)));
    for (EntryRowCard *card : rows_) card->setCustomCategories(settings->customInventoryCategories);
    showForm();
    showTotals();
}

// Copies form_ into the choices and the row cards but leaves the text fields alone, so it can run
// while the user types without moving the cursor. It does not compute amounts; callers that change
// a figure also call showTotals().
void PurchaseEntryScreen::showForm() {
    supplier_->setText(form_.supplier ? form_.supplier->name : QString());
    date_->setText(dayMonthYear(form_.date));
    const bool credit = form_.paymentType == QLatin1String("Credit");
    credit_->setChecked(credit);
    cash_->setChecked(!credit);
    const bool till = showsTillRow(form_, existing_.has_value(), tillNow_);
    paidFromTill_->setVisible(till);
    // A hidden box must not stay ticked, or draftOf() would still charge the bill to the till.
    // This happens when the shift closes or the payment type leaves "Cash".
    if (!till && form_.paidFromTill) form_.paidFromTill = false;
    {
        // Without the blocker, setting the box would run its toggled handler and write to form_
        // from within showForm().
        const QSignalBlocker quiet(paidFromTill_);
        paidFromTill_->setChecked(form_.paidFromTill);
    }
    inclusive_->setChecked(form_.pricesIncludeTax);
    exclusive_->setChecked(!form_.pricesIncludeTax);
    creditDaysBox_->setVisible(credit);
    const int dayIndex = creditDays_->findData(int(form_.creditDays));
    if (dayIndex >= 0) creditDays_->setCurrentIndex(dayIndex);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // After a delete the cards behind the gap move up, so each gets its number anew. With a
        // single card left, its delete button is turned off.
        rows_[i]->setIndex(int(i));
        rows_[i]->setDeletable(rows_.size() > 1);
        rows_[i]->setTaxText(taxChipText(rows_[i]->row(), gstPercentage_));
    }
}

// Recomputes the figures from form_ and writes only to labels, never to the discount field, so it
// can run on each keystroke there.
void PurchaseEntryScreen::showTotals() {
    const double rate = settingsRate(gstPercentage_);
    const PurchaseTotals totals = formTotals(form_, rate);
    subtotal_->setAmount(totals.subtotal);
    afterDiscount_->setAmount(totals.afterDisc);
    tax_->setAmount(totals.tax);
    grand_->setAmount(totals.grand);
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    const QString taxWord = region.taxName;
    // With taxed and untaxed rows together, one percentage would be wrong for the whole bill, so
    // the label says "(input)" and the split line appears. An untaxed row counts here only once it
    // is valid.
    const bool mixed = hasMixedRates(form_);
    taxLabel_->setText(mixed ? QStringLiteral("%1 (input)").arg(taxWord)
                             : QStringLiteral("%1 (%2)").arg(taxWord, rateText(gstPercentage_)));
    taxSplit_->setVisible(mixed);
    if (mixed) taxSplit_->setText(taxSplitText(form_, rate, region));
}

// Adds a card for the row and connects it, but leaves form_.rows alone; callers outside the
// constructor follow with rowsChanged().
void PurchaseEntryScreen::addRowCard(const EntryRow &row) {
    auto *card =
        new EntryRowCard(int(rows_.size()), RegionConfig::fromCountry(watcher_->read(settingsProvider)->country));
    card->setCustomCategories(watcher_->read(settingsProvider)->customInventoryCategories);
    card->setRow(row);
    rows_.push_back(card);
    rowsColumn_->addWidget(card);
    // Connected after setRow() above, so filling the card cannot reach rowsChanged(), which would
    // clear form_.rows while the constructor is looping over it.
    connect(card, &EntryRowCard::changed, this, [this, card] {
        card->setRow(card->row());  // the line total
        rowsChanged();
    });
    connect(card, &EntryRowCard::pickRequested, this, [this, card] { pickItem(card); });
    connect(card, &EntryRowCard::deleteRequested, this, [this, card] { removeRow(card); });
    connect(card, &EntryRowCard::newCategoryRequested, this, [this, card] { addCategory(card); });
}

// Keeps the last card, so the form is never without a row even if a delete request still arrives.
void PurchaseEntryScreen::removeRow(EntryRowCard *card) {
    if (rows_.size() <= 1) return;
    // Taken out of rows_ first, so that rowsChanged() no longer reads the card's row into the
    // form.
    std::erase(rows_, card);
    // The request comes from the card's own signal; deleting it at once would destroy the sender
    // while it is still emitting.
    card->deleteLater();
    rowsChanged();
}

// The cards hold the truth about the rows, and form_.rows is rebuilt from them each time. A row
// changed only in form_ would be lost at the next call, so changes go through the card's setRow().
void PurchaseEntryScreen::rowsChanged() {
    form_.rows.clear();
    for (EntryRowCard *card : rows_) form_.rows.push_back(card->row());
    showForm();
    showTotals();
}

// Clearing the till flag means that going to credit and back to cash leaves the box unticked. The
// totals are not shown again because the payment type does not enter them.
void PurchaseEntryScreen::setPaymentType(const QString &type) {
    form_.paymentType = type;
    if (type == QLatin1String("Credit")) form_.paidFromTill = false;
    showForm();
}

// Opens the item picker for one card and puts the answer into that card. Dismissing the picker
// changes nothing.
void PurchaseEntryScreen::pickItem(EntryRowCard *card) {
    // The card can be deleted while the picker is open; the QPointer then turns null and the pick
    // is dropped.
    const QPointer<EntryRowCard> row(card);
    widgets::start(this, QStringLiteral("purchases"), [this, row]() -> QCoro::Task<> {
        const auto &items = watcher_->read(inventory::inventoryItemsProvider);
        // Copied rather than referenced, because the rates are needed again after the wait, when
        // the provider may hold new ones.
        const PurchaseItemRates rates = watcher_->read(purchaseItemRatesProvider);
        const RegionConfig *region = &RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
        // The namespace is spelled out because the member function of the same name hides the free
        // one.
        auto picking = purchases::pickItem(this, items, rates, region);
        const std::optional<ItemPick> pick = co_await widgets::bound(this, std::move(picking));
        if (!pick || !row) co_return;
        EntryRow value = row->row();
        // A stock item links the row and may suggest a cost; the other kind of answer is the typed
        // text of a new item, which unlinks it.
        if (const auto *item = std::get_if<InventoryItem>(&*pick))
            applyPickedItem(value, *item, rates, form_.pricesIncludeTax, settingsRate(gstPercentage_));
        else
            applyNewItemName(value, std::get<QString>(*pick));
        // The changed row goes back into the card first, as rowsChanged() reads the cards.
        row->setRow(value);
        rowsChanged();
    });
}

// Takes a party chosen from the list as it is. Any other answer leads to the new supplier
// question, and dismissing either step keeps the supplier chosen before.
void PurchaseEntryScreen::pickSupplier() {
    widgets::start(this, QStringLiteral("purchases"), [this]() -> QCoro::Task<> {
        const RegionConfig *region = &RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
        auto picking = purchases::pickSupplier(this, watcher_->read(credit::partiesProvider), region);
        const auto pick = co_await widgets::bound(this, std::move(picking));
        if (!pick) co_return;
        if (const auto *party = std::get_if<Party>(&*pick)) {
            form_.supplier = *party;
            showForm();
            co_return;
        }
        auto asking = askNewSupplier(this);
        const std::optional<Party> created = co_await widgets::bound(this, std::move(asking));
        if (!created) co_return;
        auto adding = watcher_->notifier(credit::partiesProvider).addParty(*created);
        // The new party is added before the form takes it; if adding throws, the coroutine ends
        // here and the form keeps its former supplier.
        co_await widgets::bound(this, std::move(adding));
        form_.supplier = *created;
        showForm();
    });
}

// The last day offered is now, and the first comes from pickerFirstDay(), so the date of an old
// bill stays within the range.
void PurchaseEntryScreen::pickDate() {
    widgets::start(this, QStringLiteral("purchases"), [this]() -> QCoro::Task<> {
        const DateTime now = DateTime::now();
        const auto picked =
            co_await widgets::bound(this, dashboard::pickDate(this, form_.date, pickerFirstDay(now, form_.date), now));
        if (!picked) co_return;
        form_.date = *picked;
        showForm();
    });
}

// Asks for a name, adds it to the settings and then gives it to the card that asked. A dismissed
// question or an empty name stops before anything is stored.
void PurchaseEntryScreen::addCategory(EntryRowCard *card) {
    const QPointer<EntryRowCard> row(card);
    widgets::start(this, QStringLiteral("purchases"), [this, row]() -> QCoro::Task<> {
        auto asking = askNewCategory(this);
        const std::optional<QString> name = co_await widgets::bound(this, std::move(asking));
        if (!name || name->isEmpty()) co_return;
        auto adding = watcher_->notifier(settingsProvider).addInventoryCategory(*name);
        co_await widgets::bound(this, std::move(adding));
        // Checked only after the category is stored, so the new category is kept in the settings
        // even if the row was deleted meanwhile.
        if (!row) co_return;
        // Read again from the card at this point, so changes made to the row during the waits are
        // not overwritten; only the category is replaced.
        EntryRow value = row->row();
        value.category = *name;
        row->setRow(value);
        rowsChanged();
    });
}

// Runs the checks from the fields' own marks to the limits and then the bill's rules, and shows
// the first problem only. After that the button is set to loading and the draft goes to the saver.
void PurchaseEntryScreen::save() {
    // Stops a second press from storing the bill twice while the first save is still running.
    if (saving_) return;
    if (!widgets::formInputGood(this)) {
        showSnackBar(this, SnackBarMessage{QStringLiteral("Check the figures marked in red")});
        return;
    }
    const double rate = settingsRate(gstPercentage_);
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    if (const auto refusal = figuresRefusal(form_, region)) {
        showSnackBar(this, SnackBarMessage{*refusal});
        return;
    }
    if (const auto refusal = saveRefusal(form_, rate, existing_, tillNow_)) {
        showSnackBar(this, SnackBarMessage{*refusal});
        return;
    }
    saving_ = true;
    save_->setLabel(QStringLiteral("SAVING…"));
    save_->setLoading(true);
    // A progress kept from a failed try that had already stored its bill is passed in again,
    // instead of starting from nothing.
    if (!progress_) progress_ = std::make_shared<PurchaseSaveProgress>();
    // The draft is a copy made before the wait, so typing during the save does not change what is
    // stored.
    const PurchaseDraft draft = draftOf(form_, rate, tillNow_);
    widgets::start(this, QStringLiteral("purchases"), [this, draft]() -> QCoro::Task<> {
        const std::shared_ptr<PurchaseSaver> saver = watcher_->read(purchaseSaverProvider);
        std::optional<PurchaseBill> bill;
        // Named before the try: GCC 12 may destroy a co_await's temporaries twice inside one.
        auto saving = widgets::bound(
            this, existing_ ? saver->update(draft, *existing_, progress_) : saver->save(draft, progress_));
        try {
            bill = co_await saving;
        } catch (const widgets::WidgetGone &) {
            // The screen no longer exists here, so the code below, which touches saving_, save_
            // and progress_, must not run.
            throw;
        } catch (const std::exception &e) {
            // The error goes to the log only; bill stays empty, so the user gets the same message
            // as when the saver returns none.
            purchasesLog(QStringLiteral("purchase save threw: %1").arg(QString::fromUtf8(e.what())));
        }
        // Unlocked after success and failure alike, so that the user can try again with the form
        // as it was.
        saving_ = false;
        save_->setLoading(false);
        save_->setLabel(existing_ ? QStringLiteral("UPDATE PURCHASE") : QStringLiteral("SAVE PURCHASE"));
        if (!bill) {
            // A bill the store refused is forgotten; one stored before a later step failed is kept.
            if (!progress_->bill) progress_.reset();
            showSnackBar(this, SnackBarMessage{QStringLiteral("Save failed — check your connection")});
            co_return;
        }
        const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
        // Shown on the window and not on this screen, because the page closes on the next line.
        showSnackBar(window(), SnackBarMessage{savedMessage(*bill, existing_.has_value(), region)});
        settings::closePage(this);
    });
}

// Without `existing` the screen starts a new bill. The screen keeps using the container, so it
// must outlive the page.
void openPurchaseEntry(state::ProviderContainer &container, std::optional<PurchaseBill> existing) {
    dayclose::pushPage(QStringLiteral("/purchases"), new PurchaseEntryScreen(container, std::move(existing)));
}

}  // namespace features::purchases
