/*
 * Builds the sheet that edits a placed waiter order, with the draft lines on top, a searchable
 * menu below and the total and buttons at the foot. Edits go to draft_, a copy of the order's
 * items, and are followed by redrawDraft; order_ keeps the items as opened, so that save can
 * compare the two. Changes of the menu or its categories arrive through the watcher in refresh,
 * which redraws the tiles. Saving checks the order again, asks for confirmation if something was
 * removed, writes the edit, tells the kitchen the difference and closes the sheet.
 */
#include "features/cashier/order_edit/edit_order_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/stepper.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/billing/edit_order_save.h"
#include "features/cashier/order_edit/object_names.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/void_confirm/void_confirm_dialog.h"
#include "features/waiter/live/live_order_providers.h"
#include "models/menu_pricing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace features::cashier {

namespace names = edit_order_names;

namespace {

// The tile at `width`, as tall as its wrapped price needs (the flow reads only its size hint).
void fitTile(QWidget *tile, int width) {
    tile->setFixedWidth(width);
    // Measured for the width just set, so it must be worked out again whenever the width changes.
    // The 0 lifts an earlier minimum when the layout does not depend on its width.
    tile->setMinimumHeight(tile->layout()->hasHeightForWidth() ? tile->layout()->totalHeightForWidth(width) : 0);
}

// Word wrap is what makes a tile's height depend on its width, which fitTile measures.
QLabel *wrappedPrice(const QString &text) {
    QLabel *price = styledLabel(text, AppTypography::priceSmall());
    price->setWordWrap(true);
    return price;
}

// Every type but Dining takes parcel prices, Delivery included.
bool parcelPricing(const WaiterOrder &order) {
    return order.orderType != QLatin1String("Dining");
}

// The variation picker: the item's name and one row per variation with its price.
QCoro::Task<std::optional<QString>> pickVariation(QWidget *from, MenuItem item, bool parcel,
                                                  std::optional<QString> channel) {
    // The item and channel are the coroutine's own copies, so the rows stay valid if the menu
    // changes while the picker is open.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 16);
    column->addWidget(styledLabel(item.name, AppTypography::headingSmall()));
    for (int i = 0; i < int(item.variations.size()); ++i) {
        const auto &variation = item.variations[i];
        auto *row = new QFrame;
        row->setObjectName(names::variationPrefix + QString::number(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 10, 4, 10);
        line->addWidget(styledLabel(variation.name, AppTypography::bodyLarge()), 1);
        line->addWidget(styledLabel(PriceText::format(resolvePrice(item, parcel, variation.name, channel)),
                                    AppTypography::priceSmall()));
        HandTap::Handlers tap;
        // The route is looked up on the tap, because the row is not inside a sheet yet when this
        // handler is made. The variation's name becomes the sheet's answer.
        tap.onTap = [row, name = variation.name] {
            if (Route *route = Route::of(row)) route->close(name);
        };
        HandTap::on(row, tap);
        column->addWidget(row);
    }
    column->addStretch(1);
    const QVariant answer = co_await showBottomSheet(from, content, SheetOptions{0.5, true});
    // Closing without a choice gives an invalid answer, and tapItem then adds nothing.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}

}  // namespace

EditOrderSheet::EditOrderSheet(WaiterOrder order, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      order_(std::move(order)),
      draft_(order_.items),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {
    // draft_ is copied from order_, not from the parameter, which has been moved from by then;
    // this relies on order_ being declared before draft_.
    setObjectName(names::sheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 12);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->addWidget(Icon::label(Icon::edit, AppColors::neonGreen(), 24));
    QLabel *title = styledLabel(QStringLiteral("Edit #") + order_.displayOrderNumber(), AppTypography::headingSmall());
    title->setObjectName(names::title);
    header->addWidget(title);
    QLabel *type = styledLabel(order_.orderType, AppTypography::bodySmall());
    type->setProperty("tone", QStringLiteral("secondary"));
    header->addWidget(type, 1);
    header->addWidget(sheetCloseButton(this, names::close));
    layout->addLayout(header);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("ITEMS"), AppTypography::label()));
    auto *linesBox = new QWidget;
    lines_ = new QVBoxLayout(linesBox);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(4);
    noLines_ = styledLabel(QStringLiteral("No items — add from the menu below"), AppTypography::bodyMedium());
    noLines_->setProperty("tone", QStringLiteral("secondary"));
    lines_->addWidget(noLines_);
    // A row per line of the draft, kept by its place; a step sets its quantity and total in place.
    lineRows_ = std::make_unique<widgets::KeyedRows<int, DraftLine>>(
        lines_, [this](const DraftLine &line) { return draftRow(line.first); },
        [](QWidget *row, const DraftLine &line) { setDraftRow(row, line.second); }, 1);
    column->addWidget(linesBox);
    column->addWidget(styledLabel(QStringLiteral("ADD ITEMS"), AppTypography::label()));
    categories_ = new ChipRow;
    categories_->setObjectName(names::categories);
    connect(categories_, &ChipRow::selected, this, [this](int index) {
        // Chip 0 is "All", so chip n stands for categoryIds_[n - 1]: with ids [a, b], chip 2
        // filters on b. An index outside the list also means no filter.
        catFilter_ = index <= 0 || index > int(categoryIds_.size()) ? std::nullopt
                                                                    : std::optional<QString>(categoryIds_[index - 1]);
        redrawMenu();
    });
    column->addWidget(categories_);
    search_ = new AppTextField(QString(), QStringLiteral("Search items…"));
    search_->setObjectName(names::search);
    search_->field()->setObjectName(names::search + QStringLiteral(".input"));
    connect(search_, &AppTextField::textChanged, this, [this](const QString &text) {
        query_ = text;
        redrawMenu();
    });
    column->addWidget(search_);
    noMenu_ = styledLabel(QStringLiteral("No items"), AppTypography::bodyMedium());
    noMenu_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(noMenu_);
    tiles_ = new QWidget;
    tileFlow_ = new FlowLayout(tiles_, 8, 8);
    tileFlow_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tiles_);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    // The total, then the two buttons: one row on a tablet, the buttons under the total on a phone.
    bottom_ = new QBoxLayout(QBoxLayout::LeftToRight);
    bottom_->setSpacing(8);
    auto *sum = new QHBoxLayout;
    sum->addWidget(styledLabel(QStringLiteral("Total"), AppTypography::label()));
    total_ = new PriceText(0, AppTypography::priceMedium());
    total_->setObjectName(names::total);
    sum->addWidget(total_);
    sum->addStretch(1);
    bottom_->addLayout(sum, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    discard_ = AppButton::outlined(QStringLiteral("Discard"), [this] {
        // Checked here as well as through the disabled button, so a running save is not followed
        // by a discard.
        if (saving_) return;
        if (Route *route = Route::of(this)) route->close();
    });
    discard_->setObjectName(names::discard);
    save_ = AppButton::primary(QStringLiteral("Save changes"), [this] { save(); });
    save_->setObjectName(names::save);
    save_->setButtonIcon(Icon::icon(Icon::check, AppColors::background(), 20));
    buttons->addWidget(discard_, 1);
    buttons->addWidget(save_, 2);
    bottom_->addLayout(buttons);
    layout->addLayout(bottom_);

    // Runs refresh for the first time, which fills the chips and tiles and starts the watching. It
    // has to come last, since refresh and redrawDraft use the widgets made above.
    watcher_->rebuild();
    redrawDraft();
}

void EditOrderSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // At 599 pixels the buttons go under the total; from 600 on they share its row.
    bottom_->setDirection(width() < 600 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    redrawMenu();  // two tiles to a row at any width
}

void EditOrderSheet::refresh() {
    const auto &categories = watcher_->watch(features::menu::categoriesProvider);
    // Watched only so that a change of the menu runs refresh again; redrawMenu reads the value
    // itself.
    watcher_->watch(features::menu::menuItemsProvider);
    const auto chips = categoryChips(categories);
    std::vector<QString> ids;
    for (const auto &c : chips) ids.push_back(c.id);
    // The chips are made again only when the list of ids changes. The count check is for the first
    // run: with no categories the empty list would equal the empty categoryIds_, and "All" would
    // not be added.
    if (ids != categoryIds_ || categories_->count() == 0) {
        categoryIds_ = ids;
        while (categories_->count() > 0) delete categories_->chip(0);
        categories_->addChip(QStringLiteral("All"));
        for (const auto &c : chips) categories_->addChip(c.name);
        // The filter is found again by id, so it survives a change in the order of the categories.
        // If its category is gone, the filter is dropped and "All" is selected.
        int selected = 0;
        for (int i = 0; i < int(ids.size()); ++i)
            if (catFilter_ == ids[i]) selected = i + 1;
        if (selected == 0) catFilter_.reset();
        categories_->setSelectedIndex(selected);
    }
    redrawMenu();
}

EditOrderSheet::~EditOrderSheet() = default;

// Brings the rows, the empty hint and the total in line with draft_; each change of the draft has
// to be followed by this call.
void EditOrderSheet::redrawDraft() {
    noLines_->setVisible(draft_.empty());
    std::vector<std::pair<int, DraftLine>> rows;
    // The index appears twice: once as the row's key and once inside the DraftLine, because the
    // row builder is given only the latter.
    for (int i = 0; i < int(draft_.size()); ++i) rows.push_back({i, {i, draft_[size_t(i)]}});
    lineRows_->sync(rows);
    total_->setAmount(draftSubtotal(draft_));
}

QWidget *EditOrderSheet::draftRow(int index) {
    const int i = index;
    auto *row = new QFrame;
    row->setObjectName(names::linePrefix + QString::number(i));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *name = styledLabel(QString(), AppTypography::bodyMedium());
    name->setObjectName(QStringLiteral("editOrder.lineName"));
    name->setWordWrap(true);  // a phone leaves the name the room the steppers do not take
    texts->addWidget(name);
    QLabel *unit = styledLabel(QString(), AppTypography::bodySmall());
    unit->setObjectName(QStringLiteral("editOrder.lineUnit"));
    unit->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(unit);
    h->addLayout(texts, 1);
    // The range starts at 0 so that minus still works on a line with one piece.
    auto *stepper = new Stepper(0, 9999, int(draft_[size_t(i)].quantity));
    stepper->minusButton()->setObjectName(names::minus);
    stepper->plusButton()->setObjectName(names::plus);
    connect(stepper, &Stepper::valueChanged, this, [this, i](int value) {
        // A signal may come from a row whose line has already left the draft.
        if (i >= int(draft_.size())) return;
        // Only the direction is taken from the stepper. stepDown or stepUp changes the draft, and
        // the redraw then sets the stepper to what the draft holds.
        if (value < draft_[size_t(i)].quantity)
            stepDown(draft_, i);
        else
            stepUp(draft_, i);
        redrawDraft();
    });
    h->addWidget(stepper);
    QLabel *total = styledLabel(QString(), AppTypography::priceSmall());
    total->setObjectName(QStringLiteral("editOrder.lineTotal"));
    h->addWidget(total);
    auto *remove = new IconButton(Icon::deleteOutline, QStringLiteral("Remove"), [this, i] {
        removeLine(draft_, i);
        redrawDraft();
    });
    remove->setObjectName(names::remove);
    remove->setColour(AppColors::error());
    h->addWidget(remove);
    // The labels were made empty; filling them here uses the same code as every later update.
    setDraftRow(row, draft_[size_t(i)]);
    return row;
}

// The object names must stay the same as those given in draftRow, or findChild returns null.
void EditOrderSheet::setDraftRow(QWidget *row, const WaiterOrderItem &line) {
    row->findChild<QLabel *>(QStringLiteral("editOrder.lineName"))->setText(line.displayName());
    row->findChild<QLabel *>(QStringLiteral("editOrder.lineUnit"))
        ->setText(QStringLiteral("@ ") + PriceText::format(line.price));
    row->findChild<QLabel *>(QStringLiteral("editOrder.lineTotal"))->setText(PriceText::format(line.total()));
    if (auto *stepper = row->findChild<Stepper *>()) {
        // Without the blocker, setting the value could emit valueChanged, and its handler would
        // step the draft a second time.
        const QSignalBlocker quiet(stepper);
        stepper->setValue(int(line.quantity));
    }
}

// Tiles still wanted move from menuTiles_ to a new map, and what is left behind is dropped.
// `order` keeps the sequence of the menu, which the hash map does not.
void EditOrderSheet::redrawMenu() {
    const auto &menu = watcher_->read(features::menu::menuItemsProvider);
    const auto shown = menuOffered(menu, catFilter_, query_);
    // A tile per item, kept while the search and the category narrow and widen the menu and while
    // the width changes; the flow places them again only when the tiles shown change.
    noMenu_->setVisible(shown.empty());
    // A child widget that has not been laid out yet has Qt's default width of 100, so the window's
    // width is used until the sheet has its own.
    const int sheetWidth = width() > 100 ? width() : window()->width();
    // The 32 is the sheet's left and right margin of 16 each. A sheet 400 wide gives (400 - 32) /
    // 2 - 14 = 170; one 300 wide would give 120 and is held at 140.
    const int tileWidth = std::max(140, (sheetWidth - 32) / 2 - 14);  // room for the scroll bar
    QHash<QString, MenuTile> kept;
    QList<QWidget *> order;
    for (const auto &item : shown) {
        MenuTile tile = menuTiles_.take(item.id);
        // A changed item gets a new tile instead of new texts, because the tile's tap handler
        // holds its own copy of the item.
        if (!tile.widget || !(tile.item == item)) {
            dropWidget(tile.widget);
            tile = MenuTile{menuTile(item, tileWidth), item, tileWidth};
        } else if (tile.width != tileWidth) {
            fitTile(tile.widget, tileWidth);
            tile.width = tileWidth;
        }
        order.append(tile.widget);
        kept.insert(item.id, tile);
    }
    // Each tile still shown was taken out of the map above, so these are the ones the filter, the
    // search or a menu change has removed.
    for (const MenuTile &gone : std::as_const(menuTiles_))
        dropWidget(gone.widget);
    menuTiles_ = kept;
    QList<QWidget *> placed;
    for (int i = 0; i < tileFlow_->count(); ++i)
        if (QWidget *w = tileFlow_->itemAt(i)->widget()) placed.append(w);
    // Emptying the flow deletes only its layout items. The tile widgets live on and are added
    // again in the new order.
    if (placed != order) {
        while (QLayoutItem *item = tileFlow_->takeAt(0)) delete item;
        for (QWidget *tile : order) tileFlow_->addWidget(tile);
    }
    for (QWidget *tile : order) tile->show();
}

QWidget *EditOrderSheet::menuTile(const MenuItem &item, int tileWidth) {
    auto *tile = new QFrame;
    tile->setObjectName(names::tilePrefix + item.id);
    tile->setFixedWidth(tileWidth);
    // The style rule is tied to this property because QLabel is a QFrame too: a plain QFrame rule
    // would draw a border around each label in the tile.
    tile->setProperty("menuTile", true);
    tile->setStyleSheet(
        QStringLiteral("QFrame[menuTile=\"true\"] { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(cssColor(AppColors::surface()), cssColor(AppColors::surfaceBorder())));
    auto *h = new QHBoxLayout(tile);
    h->setContentsMargins(10, 8, 10, 8);
    h->addWidget(Icon::label(Icon::vegMark, item.isVeg ? AppColors::vegBright() : AppColors::error(), 12), 0,
                 Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // The name on one line, cut with an ellipsis; the whole name is its tooltip.
    auto *name = new ElidedLabel(item.name);
    applyTextStyle(name, AppTypography::bodyMedium());
    // Keeps a name with markup characters in it from being read as rich text.
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    // "from AED 29.00" takes a second line on a phone's narrow tile.
    texts->addWidget(wrappedPrice(tilePrice(item, order_.channel, parcelPricing(order_))));
    h->addLayout(texts, 1);
    h->addWidget(Icon::label(Icon::addCircle, AppColors::neonGreen(), 24));
    HandTap::Handlers tap;
    tap.onTap = [this, item] { tapItem(item); };
    HandTap::on(tile, tap);
    // Comes after the layout is filled, since the height is measured from its contents.
    fitTile(tile, tileWidth);
    return tile;
}

// An item with variations has no single price to add, so the line waits for a choice; an item
// without them is added at once.
void EditOrderSheet::tapItem(const MenuItem &item) {
    if (!item.hasVariations()) {
        add(item, std::nullopt);
        return;
    }
    // The item is captured by value, because the picker answers long after this call and its
    // reference are gone.
    widgets::start(this, QStringLiteral("cashier"), [this, item]() -> QCoro::Task<> {
        auto picking = pickVariation(this, item, parcelPricing(order_), order_.channel);
        const std::optional<QString> variation = co_await widgets::bound(this, std::move(picking));
        if (variation) add(item, variation);
    });
}

void EditOrderSheet::add(const MenuItem &item, const std::optional<QString> &variation) {
    // Categories and menu are read at the moment of adding, so a change since the sheet opened is
    // taken into account.
    addToDraft(draft_, item, variation, parcelPricing(order_), order_.channel,
               watcher_->read(features::menu::categoriesProvider), watcher_->read(features::menu::menuItemsProvider));
    redrawDraft();
}

// saving_ is the flag that save and Discard check; the two buttons only show it.
void EditOrderSheet::setSaving(bool saving) {
    saving_ = saving;
    save_->setLoading(saving);
    discard_->setEnabled(!saving);
}

void EditOrderSheet::message(const QString &text) {
    SnackBarMessage shown;
    shown.text = text;
    showSnackBar(window(), shown);
}

// Returns without waiting for the printer, so Slip::sent means that the job was started, not that
// it was printed. A failure is reported later by a message of its own.
Slip EditOrderSheet::tellKitchen(const LineDiff &diff) {
    if (diff.empty()) return Slip::nothingToTell;
    auto &printer = watcher_->container().notifier(printerServiceProvider);
    if (!printer.canPrint()) return Slip::noPrinter;
    const auto &settings = watcher_->read(settingsProvider);
    // If the settings have not arrived yet, the notice is still printed, with default settings.
    const RestaurantSettings current = settings ? *settings : RestaurantSettings();
    // The root view's messenger: the sheet is closed by the time the printer answers.
    QPointer<QWidget> root(window());
    const QString number = order_.displayOrderNumber();
    // The lambda captures nothing, because captures would live in a temporary that is gone after
    // this statement, while the coroutine is still waiting. Parameters are kept in the coroutine's
    // own frame.
    [](QCoro::Task<utils::Result<>> printing, QPointer<QWidget> root, QString number) -> QCoro::Task<> {
        bool printed = false;
        try {
            printed = (co_await std::move(printing)).ok();
        } catch (...) {
            printed = false;
        }
        // The pointer is null if the window was destroyed while the printer was busy, and then
        // there is nowhere to show the message.
        if (printed || !root) co_return;
        SnackBarMessage failed;
        failed.text = slipFailedMessage(number);
        failed.durationMs = 8'000;
        failed.tone = SnackBarMessage::Tone::error;
        showSnackBar(root, failed);
    }(printer.printKotNotice(order_, current, false, diff.added, diff.removed), root, number);
    return Slip::sent;
}

void EditOrderSheet::save() {
    if (saving_) return;
    // An order cannot be emptied here; the user gets a message and the sheet stays open.
    if (draft_.empty()) {
        message(kNoItems);
        return;
    }
    // Set before the checks, so each way out that leaves the sheet open has to call
    // setSaving(false), or both buttons would stay blocked.
    setSaving(true);
    using namespace features::waiter;
    // order_ is as old as the sheet, so the live list decides whether the order may still be
    // edited. An order that is not in that list passes this check.
    for (const auto &live : servedList(watcher_->read(activeOrdersStreamProvider))) {
        if (live.id != order_.id) continue;
        if (const QString refusal = liveRefusal(live); !refusal.isEmpty()) {
            setSaving(false);
            message(refusal);
            return;
        }
    }
    // A settled bill blocks the edit, and the refusal names its number.
    if (const auto blocking = blockingBillNumber(order_)) {
        setSaving(false);
        message(settledBillRefusal(*blocking));
        return;
    }
    widgets::start(this, QStringLiteral("cashier"), [this]() -> QCoro::Task<> {
        OrderEditSave edit{order_, draft_, order_.note, lineDiff(order_.items, draft_), QString(), QString()};
        // Only a removal needs a confirmation. An edit that just adds goes straight to the write
        // with an empty name and reason.
        if (!edit.diff.removed.empty()) {
            auto asking =
                features::void_confirm::showVoidConfirm(this, watcher_->container(), QStringLiteral("REMOVE"),
                                                        removalSubject(edit.diff.removed, order_.displayOrderNumber()));
            const auto confirmed = co_await widgets::bound(this, std::move(asking));
            // Backing out of the confirmation keeps the draft, and the sheet stays open for more
            // changes.
            if (!confirmed) {
                setSaving(false);
                co_return;
            }
            edit.by = confirmed->confirmedBy;
            edit.reason = confirmed->reason;
        }
        // The write, the bill and the audit complete even when the sheet closes meanwhile.
        QPointer<EditOrderSheet> self(this);
        // Copied because `edit` is moved into saveOrderEdit and the kitchen notice needs the
        // difference afterwards.
        const LineDiff diff = edit.diff;
        auto saving = saveOrderEdit(watcher_->container(), std::move(edit));
        const utils::Result<> outcome = co_await std::move(saving);
        // This wait is not tied to the sheet through widgets::bound as the confirmation was, so
        // the sheet may be gone by now. No member may be used before this check.
        if (!self) co_return;
        setSaving(false);
        // A failed write leaves the sheet open with its draft, so the user can try again.
        if (!outcome) {
            message(outcome.message());
            co_return;
        }
        // An order still awaiting acceptance gets no kitchen notice, whatever was changed.
        const Slip slip = order_.status == OrderStatus::awaitingAcceptance ? Slip::nothingToTell : tellKitchen(diff);
        // Taken before the route closes, because the sheet cannot be relied on to lead to its
        // window after that.
        QPointer<QWidget> root(window());
        if (Route *route = Route::of(this)) route->close();
        SnackBarMessage done;
        done.text = slipMessage(slip);
        showSnackBar(root, done);
    });
}

// Finishes when the sheet is closed, in whatever way; it does not tell the caller whether anything
// was saved.
QCoro::Task<> showEditOrderSheet(QWidget *from, state::ProviderContainer &container, WaiterOrder order) {
    auto *sheet = new EditOrderSheet(std::move(order), container);
    co_await showBottomSheet(from, sheet, SheetOptions{0.92, true, 0});
}

}  // namespace features::cashier
