#include "features/kitchen/widgets/kitchen_menu_view.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/utils/async.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"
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

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::kitchen {

namespace {

const QColor kBlue = QColor::fromRgba(0xFF60A5FA);
const QColor kOrange = QColor::fromRgba(0xFFFB923C);
const QColor kRed = QColor::fromRgba(0xFFEF4444);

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
    chip->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:white;border-radius:22px;"
                                                  "padding:5px 14px;font-weight:bold;border:none;min-height:34px;}")
                                       .arg(kitchenCss(AppColors::neonGreen()))
                                 : QStringLiteral("QPushButton{background:rgba(255,255,255,0.05);color:#CBD5E1;"
                                                  "border-radius:22px;padding:5px 14px;border:1px solid "
                                                  "rgba(255,255,255,0.08);min-height:32px;}"));
    return chip;
}

QLabel *statChip(const QString &text, const QColor &colour, QWidget *parent) {
    QColor tint = colour;
    tint.setAlphaF(0.16f);
    auto *chip = kitchenLabel(text, 12, true, parent, colour);
    chip->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:10px;padding:4px 10px;}")
                            .arg(kitchenCss(tint), kitchenCss(colour)));
    return chip;
}

}  // namespace

KitchenMenuView::KitchenMenuView(QWidget *parent)
    : QWidget(parent), watcher_(new state::ProviderWatcher(this, [this] { refresh(); })), categoryId_(kAllCategories) {
    setObjectName(names::menu);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 4, 24, 8);
    column->setSpacing(10);
    auto *stats = new QHBoxLayout;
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
    searchField_->addAction(new QAction(QStringLiteral("🔍"), searchField_), QLineEdit::LeadingPosition);
    searchField_->setStyleSheet(
        QStringLiteral("QLineEdit{background:rgba(255,255,255,0.05);color:white;border:1px solid "
                       "rgba(255,255,255,0.1);border-radius:10px;padding:8px;}"));
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString &text) {
        search_ = text;
        refresh();
    });
    column->addWidget(searchField_);
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setFixedHeight(64);  // 44 px chips and room for the sideways scroll bar
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    chips_ = new QWidget(chipScroll);
    chips_->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *chipRow = new QHBoxLayout(chips_);
    chipRow->addStretch(1);
    chipScroll->setWidget(chips_);
    chipRows_ = std::make_unique<widgets::KeyedRows<QString, CategoryChip>>(chipRow, [this](const CategoryChip &chip) {
        auto *button = chipButton(std::get<1>(chip), std::get<2>(chip), chips_);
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
    auto *emptyNote = kitchenLabel(QStringLiteral("☰\nNo items found"), 15, false, empty_, kitchenDim());
    emptyNote->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyNote);
    list_->addWidget(empty_);
    list_->addStretch(1);
    rows_ = std::make_unique<widgets::KeyedRows<QString, ShownItem>>(
        list_,
        [this](const ShownItem &shown) { return row(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown)); },
        nullptr, 1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    watcher_->rebuild();
}

void KitchenMenuView::refresh() {
    const menu::MenuItems &items = watcher_->watch(menu::menuItemsProvider);
    const menu::Categories &categories = watcher_->watch(menu::categoriesProvider);
    QHash<QString, QString> names;
    for (const Category &c : categories) names.insert(c.id, c.name);

    const MenuCounts counts = kitchenMenuCounts(items);
    counts_[0]->setText(fmt::counted(counts.all, QStringLiteral("item"), QStringLiteral("items")));
    counts_[1]->setText(QStringLiteral("%1 off").arg(counts.off));
    counts_[2]->setText(QStringLiteral("%1 out of stock").arg(counts.out));

    std::vector<std::pair<QString, CategoryChip>> chips{
        {kAllCategories, {kAllCategories, QStringLiteral("All"), categoryId_ == kAllCategories}}};
    for (const Category &c : categories) chips.push_back({c.id, {c.id, c.name, c.id == categoryId_}});
    chipRows_->sync(chips);

    // A row per item, kept while the item, its category and the currency stay as they were.
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->watch(settingsProvider);
    const QString symbol = RegionConfig::fromCountry(settings ? settings->country : QString()).currencySymbol;
    const std::vector<MenuItem> rows = kitchenMenuRows(items, categories, categoryId_, search_);
    std::vector<std::pair<QString, ShownItem>> shown;
    for (const MenuItem &item : rows) shown.push_back({item.id, {item, names.value(item.categoryId), symbol}});
    rows_->sync(shown);
    empty_->setVisible(rows.empty());
}

QWidget *KitchenMenuView::row(const MenuItem &item, const QString &categoryName, const QString &currency) {
    const bool out = outOfStock(item);
    const bool dimmed = out || !item.isAvailable;
    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("kitchenMenuRow"));
    row->setStyleSheet(
        QStringLiteral("QFrame#kitchenMenuRow{background:%1;border-radius:12px;border:1px solid %2;}")
            .arg(kitchenCss(kitchenCard()), out ? kitchenCss(kRed) : QStringLiteral("rgba(255,255,255,0.06)")));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(10);
    h->addWidget(kitchenLabel(QStringLiteral("⊡"), 16, true, row, item.isVeg ? AppColors::neonGreen() : kRed));
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *name = kitchenLabel(item.name, 15, true, row, dimmed ? kitchenDim() : QColor(Qt::white));
    name->setMinimumWidth(60);
    if (dimmed) {
        QFont f = name->font();
        f.setStrikeOut(true);
        name->setFont(f);
    }
    col->addWidget(name);
    // To the nearest whole number in either region, halves away from zero.
    QString price = currency + fmt::fixed(double(money::roundBinary(item.price)), 0);
    if (!categoryName.isEmpty()) price += QStringLiteral("  ·  ") + categoryName;
    auto *meta = new QHBoxLayout;
    meta->addWidget(kitchenLabel(price, 12, false, row, kitchenDim()));
    if (out) meta->addWidget(statChip(QStringLiteral("OUT"), kRed, row));
    meta->addStretch(1);
    col->addLayout(meta);
    h->addLayout(col, 1);

    if (!item.stock) {
        auto *unlimited = chipButton(QStringLiteral("∞ Unlimited"), false, row);
        unlimited->setObjectName(names::menuUnlimited);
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
        auto step = [this, item, shown](int by) {
            async::fireAndForget(
                watcher_->notifier(menu::menuItemsProvider).update(withStock(item, bumpedStock(shown, by))),
                QStringLiteral("Kitchen"));
        };
        auto *minus = chipButton(QStringLiteral("−"), false, box);
        minus->setObjectName(names::menuMinus);
        connect(minus, &QPushButton::clicked, this, [step] { step(-1); });
        auto *count = new QPushButton(QString::number(*item.stock), box);
        count->setObjectName(names::menuCount);
        count->setFont(kitchenMonoFont(15));
        count->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:0 8px;}")
                                 .arg(kitchenCss(colour)));
        connect(count, &QPushButton::clicked, this, [this, item] { editStock(item); });
        auto *plus = chipButton(QStringLiteral("+"), false, box);
        plus->setObjectName(names::menuPlus);
        connect(plus, &QPushButton::clicked, this, [step] { step(+1); });
        stepper->addWidget(minus);
        stepper->addWidget(count);
        stepper->addWidget(plus);
        h->addWidget(box);
    }
    auto *available = new QCheckBox(row);
    available->setObjectName(names::menuSwitch);
    available->setMinimumSize(44, 44);
    available->setChecked(item.isAvailable);
    connect(available, &QCheckBox::toggled, this, [this, item](bool on) {
        async::fireAndForget(watcher_->notifier(menu::menuItemsProvider).update(withAvailability(item, on)),
                             QStringLiteral("Kitchen"));
    });
    h->addWidget(available);
    return row;
}

void KitchenMenuView::setStock(const MenuItem &item, std::optional<int64_t> count) {
    async::fireAndForget(watcher_->notifier(menu::menuItemsProvider).update(withStock(item, count)),
                         QStringLiteral("Kitchen"));
}

KitchenMenuView::~KitchenMenuView() = default;

DialogRoute *KitchenMenuView::editStock(const MenuItem &item) {
    auto *dialog = new DialogRoute(QStringLiteral("Set stock — ") + item.name, true);
    dialog->setObjectName(names::stockDialog);
    auto *field = new AppTextField(QStringLiteral("Stock count"), QStringLiteral("e.g. 25"));
    field->setObjectName(names::stockField);
    field->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setKeyboardType(Qt::ImhDigitsOnly);
    field->setAutofocus(true);
    if (item.stock) field->setText(QString::number(*item.stock));
    dialog->body()->addWidget(field);
    if (item.stock) {
        // A line of its own, so the three buttons never share a phone's width.
        auto *stop =
            AppButton::outlined(QStringLiteral("Stop tracking"), [dialog] { dialog->close(QStringLiteral("stop")); });
        stop->setObjectName(names::stockStop);
        dialog->body()->addWidget(stop, 0, Qt::AlignLeft);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [dialog] { dialog->close(); });
    cancel->setObjectName(names::stockCancel);
    auto *save = AppButton::primary(QStringLiteral("Save"),
                                    [dialog, field] { dialog->close(QStringLiteral("save:") + field->text()); });
    save->setObjectName(names::stockSave);
    actions->addWidget(cancel);
    actions->addWidget(save);
    dialog->body()->addLayout(actions);
    OverlayHost::of(this)->push(dialog);
    widgets::start(this, QStringLiteral("Kitchen"), [this, dialog, item]() -> QCoro::Task<> {
        const QVariant answer = co_await widgets::bound(
            this, [](DialogRoute *d) -> QCoro::Task<QVariant> { co_return co_await d->result(); }(dialog));
        const QString text = answer.toString();
        if (text == QLatin1String("stop"))
            setStock(item, std::nullopt);
        else if (text.startsWith(QLatin1String("save:")))
            setStock(item, savedStock(text.mid(5)));
    });
    return dialog;
}

}  // namespace features::kitchen
