/*
 * Lets the kitchen type a quantity per stock item and send them all in one go. The item list flows
 * from its provider through refresh() into keyed rows, while typed text flows through
 * enterQuantity() into entered_, the one store that the button label and the sending read. Rows
 * come and go with the list, and a rebuilt row takes its number back from entered_. A successful
 * sending closes the screen; a failed one leaves it open with the entries intact.
 */
#include "features/inventory/stock_request_screen.h"

#include "core/region/figure_bounds.h"
#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/object_names.h"
#include "features/inventory/request_actions.h"
#include "features/inventory/widgets/stock_widgets.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace features::inventory {

StockRequestScreen::StockRequestScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), emptyState_(new QWidget) {
    setObjectName(names::kitchenRequest);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Request Stock"));
    QVBoxLayout *column = page->column();
    hint_ = settings::helpText(QStringLiteral("Enter the quantity you need on each item, then send them all at once."));
    column->addWidget(hint_);
    emptyState_->setObjectName(names::kitchenEmpty);
    auto *emptyColumn = new QVBoxLayout(emptyState_);
    emptyColumn->addWidget(Icon::label(Icon::inventory, AppColors::textMuted(), 48), 0, Qt::AlignHCenter);
    for (const auto &[text, style] : {std::pair{QStringLiteral("No stock items yet."), &AppTypography::bodyLarge()},
                                      std::pair{QStringLiteral("Ask the owner to add items."), &AppTypography::bodySmall()}}) {
        QLabel *label = styledLabel(text, *style);
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    column->addWidget(emptyState_);
    auto *host = new QWidget;
    rows_ = new QVBoxLayout(host);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    // The first function builds a row for a new item; the second updates the row of an item
    // already shown.
    itemRows_ = std::make_unique<widgets::KeyedRows<QString, InventoryItem>>(
        rows_, [this](const InventoryItem &item) { return itemRow(item); },
        [this](QWidget *row, const InventoryItem &item) { setItemTexts(row, item); });
    column->addWidget(host);
    column->addStretch(1);
    // Made without a label, as refreshSendButton() sets it from the entries.
    sendButton_ = AppButton::primary(QString(), [this] { send(); });
    sendButton_->setObjectName(names::kitchenSend);
    sendButton_->setFillWidth();
    sendButton_->setMinimumHeight(52);
    column->addWidget(sendButton_);
    // Comes last, because refresh() works on the hint, the empty message, the rows and the button
    // made above.
    watcher_->rebuild();
}

void StockRequestScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once, for instance after being hidden; the flag keeps the
    // reload to the first time.
    if (reloaded_) return;
    reloaded_ = true;
    // After the first frame: the quantities in stock as the box holds them now.
    QPointer<StockRequestScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->watcher_->notifier(inventoryItemsProvider).reload();
    });
}

StockRequestScreen::~StockRequestScreen() = default;

void StockRequestScreen::refresh() {
    const InventoryItems &items = watcher_->watch(inventoryItemsProvider);
    const bool none = items.empty();
    emptyState_->setVisible(none);
    hint_->setVisible(!none);
    sendButton_->setVisible(!none);
    // A row per item, kept while the list changes around it (the quantity being typed keeps its
    // focus); a kept row's name and stock are set in place.
    std::vector<std::pair<QString, InventoryItem>> rows;
    // Keyed by item id, so a renamed item keeps its row and whatever is being typed there.
    for (const auto &item : items) rows.push_back({item->id, *item});
    itemRows_->sync(rows);
    refreshSendButton();
}

// Builds the row with empty labels and leaves their texts to setItemTexts(), which finds them by
// the object names given here. New and kept rows thus get their texts from the same code.
QWidget *StockRequestScreen::itemRow(const InventoryItem &item) {
    const QString id = item.id;
    auto *card = new AppCard(nullptr, 12);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    row->addWidget(categorySquare(item.category, 40, AppColors::cardBlue()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = styledLabel(QString(), AppTypography::bodyLarge());
    name->setObjectName(QStringLiteral("stockRequest.name"));
    name->setMinimumWidth(0);
    // Ignoring the name's preferred width lets a long name give way, where it would otherwise push
    // the quantity field out of line.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    QLabel *stock = styledLabel(QString(), AppTypography::bodySmall());
    stock->setObjectName(QStringLiteral("stockRequest.stock"));
    texts->addWidget(stock);
    row->addLayout(texts, 1);
    auto *field = new QLineEdit;
    field->setObjectName(names::kitchenQty(id));
    field->setPlaceholderText(QStringLiteral("Qty"));
    field->setAlignment(Qt::AlignCenter);
    field->setFixedSize(80, 44);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Puts back an earlier entry when the row is built anew. This happens before textChanged is
    // connected, so it neither enters the quantity again nor shows a message; the border colour is
    // therefore set separately further down.
    for (const auto &[enteredId, quantity] : entered_)
        if (enteredId == id) field->setText(qtyStr(quantity));
    // The field is too narrow for a line under it: a refused key or a quantity past its bound
    // answers in the snack bar.
    InputFilter *filter = quantityFilter(field);
    field->setValidator(filter);
    connect(field, &QLineEdit::inputRejected, this,
            [this, filter] { showSnackBar(this, {filter->refusal(filter->lastRefused())}); });
    // The id is captured by value, since the item reference does not outlast this call. Beyond the
    // bound the message appears first, and then enterQuantity() drops the entry: going from 5 to a
    // number above the limit removes the item and lowers the button's count by one. The border
    // follows the text in the field.
    connect(field, &QLineEdit::textChanged, this, [this, id, card](const QString &text) {
        if (parseDecimal(text).value_or(0) > bounds::kMaxQuantity)
            showSnackBar(this, {bounds::quantityLimitText(
                                   RegionConfig::fromCountry(watcher_->read(settingsProvider)->country))});
        enterQuantity(entered_, id, text);
        card->setColors(text.trimmed().isEmpty() ? AppColors::surfaceBorder() : AppColors::neonGreen(),
                        AppColors::surface());
        refreshSendButton();
    });
    row->addWidget(field);
    // A unit column of one width keeps the quantity fields in one line down the list.
    QLabel *unit = styledLabel(QString(), AppTypography::bodySmall());
    unit->setObjectName(QStringLiteral("stockRequest.unit"));
    unit->setFixedWidth(52);
    row->addWidget(unit);
    if (!field->text().trimmed().isEmpty()) card->setColors(AppColors::neonGreen(), AppColors::surface());
    setItemTexts(card, item);
    return card;
}

// The row must come from itemRow(): the labels are used without a null check, so both places have
// to use the same object names. The stock colour is set either way, which lets a restocked item
// lose its error colour.
void StockRequestScreen::setItemTexts(QWidget *row, const InventoryItem &item) {
    row->findChild<QLabel *>(QStringLiteral("stockRequest.name"))->setText(item.name);
    QLabel *stock = row->findChild<QLabel *>(QStringLiteral("stockRequest.stock"));
    stock->setText(QStringLiteral("In stock: %1 %2").arg(qtyStr(item.quantity), item.unit));
    stock->setStyleSheet(
        QStringLiteral("color: %1;").arg((isLow(item) ? AppColors::error() : AppColors::textSecondary()).name()));
    row->findChild<QLabel *>(QStringLiteral("stockRequest.unit"))->setText(item.unit);
}

// Counts items, not amounts: 2.5 kg of one and 3 kg of another read "Send request (2)". While a
// sending runs the button stays disabled, even if the entries change.
void StockRequestScreen::refreshSendButton() {
    const auto n = entered_.size();
    sendButton_->setLabel(n == 0 ? QStringLiteral("Select items to request") : QStringLiteral("Send request (%1)").arg(n));
    sendButton_->setButtonIcon(n == 0 ? QIcon() : Icon::icon(Icon::send, Qt::white, 20));
    sendButton_->setEnabled(n > 0 && !sending_);
    sendButton_->setLoading(sending_);
}

void StockRequestScreen::send() {
    if (entered_.empty() || sending_) return;
    // Set before the task starts, so a second press during the wait returns at the check above.
    sending_ = true;
    refreshSendButton();
    widgets::start(this, QStringLiteral("Inventory"), [this]() -> QCoro::Task<> {
        state::ProviderContainer &container = watcher_->container();
        // entered_ is passed by value, so typing during the wait does not alter what is being
        // sent.
        const utils::Result<QString> result =
            co_await widgets::bound(this, sendKitchenRequests(container, entered_, requesterName(container)));
        if (result) {
            // The window is fetched before the route closes, and the message goes on it, because
            // this screen is on its way out. sending_ stays true here, so nothing can be sent
            // twice while the screen closes.
            QWidget *window = this->window();
            if (Route *route = Route::of(this)) route->close();
            showSnackBar(window, {result.value()});
            co_return;
        }
        // After a failure the button works again and the quantities are still in entered_, ready
        // for another try.
        sending_ = false;
        refreshSendButton();
        showSnackBar(this, {result.message()});
    });
}

}  // namespace features::inventory
