/*
 * Shows the menu as a list that can be searched and filtered, with controls for each item's stock
 * and availability. refresh() does the drawing: it reads items, categories and settings through
 * the watcher, and a provider change, an edit in the search field and a press on a category chip
 * all lead to it. The controls do not edit the list; they hand a changed copy of the item to the
 * menu notifier, and the row is replaced when the list comes back different. The stock dialog ends
 * on the same path through setStock.
 */
#include "features/kitchen/widgets/kitchen_menu_view.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/utils/async.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/widget_task.h"
#include "features/kitchen/menu_stock_model.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/widgets/kitchen_style.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/widgets/settings_switch.h"

#include <QHBoxLayout>
#include <QHash>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::kitchen {

namespace {

// Evaluated once, at static initialisation, unlike the other colours here, which are asked for at
// each use.
const QColor kBlue = AppColors::kitchenServing();
const QColor kOrange = AppColors::kitchenOrange();
const QColor kRed = AppColors::kitchenAlert();

// `plenty` leaves the switch and gets the green below. With no default label, a compiler can point
// here when a tone is added.
QColor toneColour(StockTone tone) {
    switch (tone) {
        case StockTone::out:
            return kRed;
        case StockTone::low:
            return kOrange;
        case StockTone::plenty:
            break;
    }
    return AppColors::neonGreen();
}

QPushButton *chipButton(const QString &text, bool selected, QWidget *parent) {
    auto *chip = new QPushButton(text, parent);
    chip->setCursor(Qt::PointingHandCursor);
    // Both looks come to the same 44 px height, because min-height counts the content alone: 34 +
    // 2 × 5 padding when selected, 32 + 2 × 5 + 2 × 1 border when not. A change to one padding or
    // border needs the same sum again, or chips jump when chosen. The radius of 22 is half that
    // height, which rounds the ends fully.
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:%2;border-radius:22px;"
                                                  "padding:5px 14px;font-weight:bold;border:none;min-height:34px;}")
                                       .arg(kitchenCss(AppColors::neonGreen()), kitchenCss(AppColors::kitchenText()))
                                 : QStringLiteral("QPushButton{background:%1;color:%2;border-radius:22px;"
                                                  "padding:5px 14px;border:1px solid %3;min-height:32px;}")
                                       .arg(kitchenTint(AppColors::kitchenText(), 0.05),
                                            kitchenCss(AppColors::kitchenChipText()),
                                            kitchenTint(AppColors::kitchenText(), 0.08)));
    return chip;
}

// A round step button of the stock control: an icon, no text.
QPushButton *stepButton(Icon::Name icon, QWidget *parent) {
    QPushButton *step = chipButton(QString(), false, parent);
    step->setIcon(Icon::icon(icon, AppColors::kitchenChipText(), 20));
    step->setIconSize(QSize(20, 20));
    step->setMinimumWidth(44);
    return step;
}

// The veg mark: a small square outline with a dot, in `colour`.
QLabel *vegMark(const QColor &colour, QWidget *parent) {
    auto *mark = new QLabel(Icon::glyph(Icon::vegMark), parent);
    mark->setFont(Icon::font(8));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedSize(16, 16);
    mark->setStyleSheet(QStringLiteral("QLabel{%1 color:%2;border:2px solid %2;border-radius:3px;background:transparent;}")
                            .arg(Icon::css(8), kitchenCss(colour)));
    return mark;
}

QLabel *statChip(const QString &text, const QColor &colour, QWidget *parent) {
    // A copy with its own alpha, so the fill is a faint version of the colour that the text keeps
    // at full strength.
    QColor tint = colour;
    tint.setAlphaF(0.16f);
    auto *chip = kitchenLabel(text, 12, true, parent, colour);
    chip->setStyleSheet(QStringLiteral("QLabel{%1background:%2;color:%3;border-radius:10px;padding:4px 10px;}")
                            .arg(kitchenFontCss(chip), kitchenCss(tint), kitchenCss(colour)));
    return chip;
}

}  // namespace

KitchenMenuView::KitchenMenuView(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)),
      categoryId_(kAllCategories) {
    setObjectName(names::menu);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 4, 24, 8);
    column_ = column;
    column->setSpacing(10);
    auto *stats = new QHBoxLayout;
    // The order is tied to the indices refresh() writes to: 0 for all items, 1 for those switched
    // off, 2 for those out of stock. The chips stay blank until then.
    const QColor colours[] = {kBlue, kOrange, kRed};
    for (int i = 0; i < 3; ++i) {
        counts_[i] = statChip(QString(), colours[i], this);
        stats->addWidget(counts_[i]);
    }
    stats->addStretch(1);
    column->addLayout(stats);
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(names::menuSearch);
    searchField_->setMinimumHeight(44);
    searchField_->setPlaceholderText(QStringLiteral("Search items…"));
    searchField_->addAction(Icon::icon(Icon::search, kitchenDim(), 20), QLineEdit::LeadingPosition);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                                               "padding:8px;}")
                                    .arg(kitchenTint(AppColors::kitchenText(), 0.05), kitchenCss(AppColors::kitchenText()),
                                         kitchenTint(AppColors::kitchenText(), 0.1)));
    // textChanged also fires when code sets the text, so `search_` follows the field in that case
    // as well.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString &text) {
        search_ = text;
        refresh();
    });
    column->addWidget(searchField_);
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setFixedHeight(64);  // 44 px chips and room for the sideways scroll bar
    chipScroll->setProperty("scrollsSideways", true);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    chips_ = new QWidget(chipScroll);
    chips_->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *chipRow = new QHBoxLayout(chips_);
    chipRow->addStretch(1);
    chipScroll->setWidget(chips_);
    // The chosen flag is part of the chip's value and no update function is given, so a chip that
    // gains or loses the choice is built anew in its other style.
    chipRows_ = std::make_unique<widgets::KeyedRows<QString, CategoryChip>>(chipRow, [this](const CategoryChip &chip) {
        auto *button = chipButton(std::get<1>(chip), std::get<2>(chip), chips_);
        // `categoryId_` takes its copy of the id before refresh(), which can replace this very
        // chip as its chosen flag changes. refresh() stays last, so nothing captured is read after
        // it.
        connect(button, &QPushButton::clicked, this, [this, id = std::get<0>(chip)] {
            categoryId_ = id;
            refresh();
        });
        return button;
    });
    column->addWidget(chipScroll);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget(scroll);
    content->setStyleSheet(QStringLiteral("background:transparent;"));
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    // The note of an empty list, under a gap.
    empty_ = new QWidget(content);
    auto *emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(8);
    emptyColumn->addSpacing(40);
    emptyColumn->addWidget(Icon::label(Icon::restaurantMenu, kitchenDim(), 36, empty_), 0, Qt::AlignHCenter);
    auto *emptyNote = kitchenLabel(QStringLiteral("No items found"), 15, false, empty_, kitchenDim());
    emptyNote->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyNote);
    list_->addWidget(empty_);
    list_->addStretch(1);
    // No update function here: a changed item needs a new row, because the handlers made in row()
    // hold the item they were built with. The final 1 is the first index the rows may use, leaving
    // index 0 to the empty note.
    rows_ = std::make_unique<widgets::KeyedRows<QString, ShownItem>>(
        list_,
        [this](const ShownItem &shown) { return row(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown)); },
        nullptr, 1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // The first draw. It comes last because refresh() writes to the count chips, both row sets and
    // the empty note, which must all exist by then.
    watcher_->rebuild();
}

void KitchenMenuView::refresh() {
    const menu::MenuItems &items = watcher_->watch(menu::menuItemsProvider);
    const menu::Categories &categories = watcher_->watch(menu::categoriesProvider);
    // Looked up once per row below. An item whose category is not in the list gets an empty name,
    // and row() then shows the price alone.
    QHash<QString, QString> names;
    for (const Category &c : categories) names.insert(c.id, c.name);

    // Counted over the whole menu, before the filter, so a search or a chosen category does not
    // change these three numbers.
    const MenuCounts counts = kitchenMenuCounts(items);
    counts_[0]->setText(fmt::counted(counts.all, QStringLiteral("item"), QStringLiteral("items")));
    counts_[1]->setText(QStringLiteral("%1 off").arg(counts.off));
    counts_[2]->setText(QStringLiteral("%1 out of stock").arg(counts.out));

    // "All" comes first and carries `kAllCategories` as its id, so it is chosen, compared and
    // keyed like a real category.
    std::vector<std::pair<QString, CategoryChip>> chips{
        {kAllCategories, {kAllCategories, QStringLiteral("All"), categoryId_ == kAllCategories}}};
    for (const Category &c : categories) chips.push_back({c.id, {c.id, c.name, c.id == categoryId_}});
    chipRows_->sync(chips);

    // A row per item, kept while the item, its category and the currency stay as they were.
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->watch(settingsProvider);
    // Empty while there are no settings; the rows are drawn all the same, with an empty country
    // handed to the region lookup. When the settings arrive, the changed country gives each row a
    // new value.
    const QString country = settings ? settings->country : QString();  // the region decides the money's form
    const std::vector<MenuItem> rows = kitchenMenuRows(items, categories, categoryId_, search_);
    std::vector<std::pair<QString, ShownItem>> shown;
    for (const MenuItem &item : rows) shown.push_back({item.id, {item, names.value(item.categoryId), country}});
    rows_->sync(shown);
    // Follows the filtered rows, so the note also appears when the menu has items but none match
    // the search and category.
    empty_->setVisible(rows.empty());
}

// Builds one row from left to right: veg mark, name above price and category, stock control,
// availability switch. The handlers capture `item` by value, and each sends that copy with one
// property changed. A row must therefore not outlive a change to its item, or its next press would
// send the old values of the other properties back.
QWidget *KitchenMenuView::row(const MenuItem &item, const QString &categoryName, const QString &country) {
    const bool out = outOfStock(item);
    // Two degrees: an item that is switched off is only dimmed and struck through, while one out
    // of stock also gets the red border and the OUT chip, whether its switch is on or off.
    const bool dimmed = out || !item.isAvailable;
    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("kitchenMenuRow"));
    // Matched by object name, because labels are QFrames too and a plain QFrame rule would draw
    // the border around each of them. The stock box below does the same.
    row->setStyleSheet(
        QStringLiteral("QFrame#kitchenMenuRow{background:%1;border-radius:12px;border:1px solid %2;}")
            .arg(kitchenCss(kitchenCard()), out ? kitchenCss(kRed) : kitchenTint(AppColors::kitchenText(), 0.06)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(10);
    h->addWidget(vegMark(item.isVeg ? AppColors::neonGreen() : kRed, row), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    // The name on one line, cut with an ellipsis where a phone leaves it little room.
    auto *name = kitchenLabel(item.name, 15, true, row, dimmed ? kitchenDim() : AppColors::kitchenText(), true);
    if (dimmed) {
        QFont f = name->font();
        f.setStrikeOut(true);
        name->setFont(f);
    }
    col->addWidget(name);
    // To the nearest whole number in either region, halves away from zero.
    QString price = RegionConfig::fromCountry(country).wholeMoney(double(money::roundBinary(item.price)));
    if (!categoryName.isEmpty()) price += QStringLiteral("  ·  ") + categoryName;
    auto *meta = new QHBoxLayout;
    QLabel *priceLine = kitchenLabel(price, 12, false, row, kitchenDim());
    priceLine->setWordWrap(true);
    meta->addWidget(priceLine, 1);
    if (out) meta->addWidget(statChip(QStringLiteral("OUT"), kRed, row));
    col->addLayout(meta);
    h->addLayout(col, 1);

    // An empty `stock` means that portions are not counted, which is not the same as a count of 0.
    // Such an item has nothing to step, so one button opens the dialog where a first count can be
    // entered.
    if (!item.stock) {
        auto *unlimited = chipButton(QStringLiteral("Unlimited"), false, row);
        unlimited->setObjectName(names::menuUnlimited);
        unlimited->setIcon(Icon::icon(Icon::allInclusive, AppColors::kitchenChipText(), 18));
        unlimited->setIconSize(QSize(18, 18));
        connect(unlimited, &QPushButton::clicked, this, [this, item] { editStock(item); });
        h->addWidget(unlimited);
    } else {
        const QColor colour = toneColour(stockTone(*item.stock));
        auto *box = new QFrame(row);
        box->setObjectName(QStringLiteral("stockBox"));
        box->setStyleSheet(
            QStringLiteral("QFrame#stockBox{border:1px solid %1;border-radius:10px;}").arg(kitchenCss(colour)));
        auto *stepper = new QHBoxLayout(box);
        stepper->setContentsMargins(4, 2, 4, 2);
        const std::optional<int64_t> shown = item.stock;
        // Steps from the count this row was built with and leaves the label alone; the new number
        // comes with the replaced row. How far down a count may go is decided in bumpedStock, not
        // by disabling a button. The update is not awaited, so the press returns at once.
        auto step = [this, item, shown](int by) {
            async::fireAndForget(
                watcher_->notifier(menu::menuItemsProvider).update(withStock(item, bumpedStock(shown, by))),
                QStringLiteral("Kitchen"));
        };
        auto *minus = stepButton(Icon::remove, box);
        minus->setObjectName(names::menuMinus);
        connect(minus, &QPushButton::clicked, this, [step] { step(-1); });
        auto *count = new QPushButton(QString::number(*item.stock), box);
        count->setObjectName(names::menuCount);
        count->setFont(kitchenMonoFont(15));
        count->setMinimumSize(44, 44);
        count->setStyleSheet(QStringLiteral("QPushButton{%1color:%2;background:transparent;border:none;padding:0 4px;}")
                                 .arg(kitchenMonoCss(15), kitchenCss(colour)));
        connect(count, &QPushButton::clicked, this, [this, item] { editStock(item); });
        auto *plus = stepButton(Icon::add, box);
        plus->setObjectName(names::menuPlus);
        connect(plus, &QPushButton::clicked, this, [step] { step(+1); });
        stepper->addWidget(minus);
        stepper->addWidget(count);
        stepper->addWidget(plus);
        h->addWidget(box);
    }
    // The availability switch with its knob, so on and off read by position as well as colour.
    auto *available = new settings::SettingsSwitch(row);
    available->setObjectName(names::menuSwitch);
    // Set before the connection below: setChecked emits toggled when it changes the state, so the
    // other order would send an update for an available item each time its row is built.
    available->setChecked(item.isAvailable);
    connect(available, &QAbstractButton::toggled, this, [this, item](bool on) {
        async::fireAndForget(watcher_->notifier(menu::menuItemsProvider).update(withAvailability(item, on)),
                             QStringLiteral("Kitchen"));
    });
    h->addWidget(available);
    return row;
}

void KitchenMenuView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The limit itself counts as wide: a view of 599 px leaves 575 for the rows, one of 600 leaves
    // 552.
    const int side = width() < 600 ? 12 : 24;  // a phone keeps its width for the rows
    column_->setContentsMargins(side, 4, side, 8);
}

// A number sets the count, and no value ends the counting, which turns the row's stepper back into
// the "Unlimited" button.
void KitchenMenuView::setStock(const MenuItem &item, std::optional<int64_t> count) {
    async::fireAndForget(watcher_->notifier(menu::menuItemsProvider).update(withStock(item, count)),
                         QStringLiteral("Kitchen"));
}

// Both row sets are destroyed here, before the QWidget base deletes the layouts and rows they
// refer to.
KitchenMenuView::~KitchenMenuView() = default;

// Opens the dialog and returns it while it is still open; the answer is handled later by the task
// started below. The buttons answer with a string: "stop", "save:" plus the typed text, or nothing
// for Cancel.
DialogRoute *KitchenMenuView::editStock(const MenuItem &item) {
    auto *dialog = new DialogRoute(QStringLiteral("Set stock — ") + item.name, true);
    dialog->setObjectName(names::stockDialog);
    auto *field = new AppTextField(QStringLiteral("Stock count"), QStringLiteral("e.g. 25"));
    field->setObjectName(names::stockField);
    // Lets digits through and nothing else, so no sign or decimal point can be typed. The pattern
    // also matches an empty field, so Save can hand savedStock an empty text.
    field->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setKeyboardType(Qt::ImhDigitsOnly);
    field->setPrefixIcon(Icon::icon(Icon::inventory, AppColors::textSecondary(), 20));
    field->setAutofocus(true);
    if (item.stock) field->setText(QString::number(*item.stock));
    dialog->body()->addWidget(field);
    // Offered only for an item that is being counted; for the others there is nothing to stop.
    if (item.stock) {
        // A line of its own, so the three buttons never share a phone's width.
        auto *stop =
            AppButton::outlined(QStringLiteral("Stop tracking"), [dialog] { dialog->close(QStringLiteral("stop")); });
        stop->setObjectName(names::stockStop);
        dialog->body()->addWidget(stop, 0, Qt::AlignLeft);
    }
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [dialog] { dialog->close(); });
    cancel->setObjectName(names::stockCancel);
    // The prefix tells a save from the other answers even when the field is empty. A typed 25
    // closes with "save:25", and mid(5) below skips the five characters of the prefix and leaves
    // "25".
    auto *save = AppButton::primary(QStringLiteral("Save"),
                                    [dialog, field] { dialog->close(QStringLiteral("save:") + field->text()); });
    save->setObjectName(names::stockSave);
    dialog->body()->addLayout(actionRow({cancel, save}));
    OverlayHost::of(this)->push(dialog);
    widgets::start(this, QStringLiteral("Kitchen"), [this, dialog, item]() -> QCoro::Task<> {
        // The dialog goes in as a parameter because a coroutine copies its parameters into its own
        // frame, while a capture would last only as long as the temporary lambda.
        const QVariant answer = co_await widgets::bound(
            this, [](DialogRoute *d) -> QCoro::Task<QVariant> { co_return co_await d->result(); }(dialog));
        // Any other answer matches neither branch and leaves the stock as it was, as when Cancel
        // closes the dialog without one.
        const QString text = answer.toString();
        if (text == QLatin1String("stop"))
            setStock(item, std::nullopt);
        else if (text.startsWith(QLatin1String("save:")))
            setStock(item, savedStock(text.mid(5)));
    });
    return dialog;
}

}  // namespace features::kitchen
