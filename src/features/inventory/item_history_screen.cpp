#include "features/inventory/item_history_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/item_history_model.h"
#include "features/inventory/object_names.h"
#include "features/inventory/widgets/stock_widgets.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::inventory {

namespace {

QWidget *figure(const QString &caption, const QString &value, const QColor &colour) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *label = styledLabel(caption, AppTypography::label());
    label->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(label);
    QLabel *text = styledLabel(value, AppTypography::bodyLarge());
    text->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
    column->addWidget(text);
    return box;
}

QLabel *centredGrey(const QString &text, const QString &name) {
    QLabel *label = styledLabel(text, AppTypography::bodyMedium());
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

QWidget *movementCard(const MovementRow &row) {
    auto *card = new AppCard(nullptr, 12);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(line);
    const QColor colour = row.out ? useColour() : AppColors::neonGreen();
    QColor tint = colour;
    tint.setAlphaF(0.14f);
    auto *sign = new QLabel;
    sign->setPixmap(Icon::pixmap(row.out ? Icon::remove : Icon::add, colour, 22, qGuiApp->devicePixelRatio()));
    sign->setAlignment(Qt::AlignCenter);
    sign->setFixedSize(36, 36);
    sign->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(tint.name(QColor::HexArgb)));
    line->addWidget(sign);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = styledLabel(row.title, AppTypography::bodyMedium());
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    texts->addWidget(title);
    QLabel *detail = styledLabel(row.detail, AppTypography::bodySmall());
    detail->setProperty("tone", QStringLiteral("secondary"));
    detail->setMinimumWidth(0);
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    QLabel *amount = styledLabel(row.amount, AppTypography::bodyMedium());
    amount->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
    line->addWidget(amount);
    return card;
}

}  // namespace

InventoryItemHistoryScreen::InventoryItemHistoryScreen(QString itemId, std::function<void()> edit, QWidget *parent)
    : QWidget(parent), watcher_(new state::ProviderWatcher(this, [this] { refresh(); })), itemId_(std::move(itemId)),
      edit_(std::move(edit)) {
    setObjectName(names::history);
    page_ = settings::installPage(this, QStringLiteral("Item history"));
    editButton_ = barIconButton(names::historyEdit, Icon::edit, QStringLiteral("Edit item"));
    connect(editButton_, &IconButton::clicked, this, [this] {
        const std::function<void()> edit = edit_;
        if (Route *route = Route::of(this)) route->close(QStringLiteral("edit"));
        if (edit) edit();
    });
    page_->addAction(editButton_);
    auto *host = new QWidget;
    body_ = new QVBoxLayout(host);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    page_->column()->addWidget(host);
    page_->column()->addStretch(1);
    watcher_->rebuild();
}

void InventoryItemHistoryScreen::refresh() {
    const InventoryItems &items = watcher_->watch(inventoryItemsProvider);
    const RestaurantSettings &settings = *watcher_->watch(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    clearLayout(body_);
    InventoryRepository::ItemPtr item;
    for (const auto &candidate : items)
        if (candidate->id == itemId_) item = candidate;
    editButton_->setVisible(bool(item));
    if (!item) {
        page_->titleLabel()->setText(QStringLiteral("Item history"));
        body_->addWidget(centredGrey(QStringLiteral("Item not found"), names::historyNotFound));
        return;
    }
    page_->titleLabel()->setText(item->name);
    const Valuation v = valuationOf(*item, region);
    auto *card = new AppCard(nullptr, 16);
    auto *figures = new QHBoxLayout;
    figures->addWidget(figure(QStringLiteral("IN STOCK"), v.inStock, v.low ? AppColors::warning() : AppColors::textPrimary()), 1);
    figures->addWidget(figure(QStringLiteral("AVG COST"), v.avgCost, AppColors::neonGreen()), 1);
    figures->addWidget(figure(QStringLiteral("STOCK VALUE"), v.value, AppColors::neonGreen()), 1);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(figures);
    if (v.low) {
        auto *lowRow = new QHBoxLayout;
        lowRow->setSpacing(6);
        lowRow->addWidget(Icon::label(Icon::warning, AppColors::warning(), 16));
        QLabel *low = styledLabel(v.lowLine, AppTypography::bodySmall());
        low->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::warning().name()));
        lowRow->addWidget(low, 1);
        static_cast<QVBoxLayout *>(card->layout())->addLayout(lowRow);
    }
    body_->addWidget(card);
    QLabel *caption = styledLabel(QStringLiteral("Purchase & usage history"), AppTypography::bodyLarge());
    caption->setStyleSheet(QStringLiteral("font-weight: 700;"));
    body_->addWidget(caption);
    const InventoryRepository::Movements movements = watcher_->notifier(inventoryItemsProvider).movementsFor(itemId_);
    if (movements.empty()) {
        body_->addWidget(centredGrey(QStringLiteral("No stock movements yet.\nRestock or use this item to build its history."),
                                     names::historyEmpty));
        return;
    }
    for (const auto &movement : movements) body_->addWidget(movementCard(movementRow(*movement, region)));
}

}  // namespace features::inventory
