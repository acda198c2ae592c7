/*
 * Turns one stock item and its movements into a page that is redrawn from plain texts. The
 * constructor builds the fixed frame, with the bar, the edit button and an empty body column, and
 * refresh fills it. On each run refresh reads the stock list and the settings, writes the page as
 * an ordered list of keyed text lists, and hands that to parts_, which calls part for the widgets
 * it needs. The text lists are the whole contract between refresh and part: the first entry names
 * the kind and the others are read by position, so both methods have to change together.
 */
#include "features/inventory/item_history_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icon_button.h"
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

// Stacks a small caption over a bold value. The box starts without a parent; part adds it to a
// layout inside the card, and the card owns it from then on.
QWidget *figure(const QString &caption, const QString &value, const QColor &colour) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *label = captionLabel(caption);
    column->addWidget(label);
    QLabel *text = styledLabel(value, AppTypography::bodyLarge());
    text->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
    column->addWidget(text);
    return box;
}

// Serves both messages that stand in for content, the missing item and the empty history. The
// object name is what tells the two labels apart from outside.
QLabel *centredGrey(const QString &text, const QString &name) {
    QLabel *label = styledLabel(text, AppTypography::bodyMedium());
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

// Lays out one movement as sign, texts and amount. Only the middle column has a stretch factor, so
// it takes the spare width while the sign and the amount keep theirs. Direction shows in the icon
// and in the colour shared by sign and amount.
QWidget *movementCard(const MovementRow &row) {
    auto *card = new AppCard(nullptr, 12);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    // The cast is unchecked and relies on AppCard installing a QVBoxLayout; part makes the same
    // assumption for the figures card.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(line);
    const QColor colour = row.out ? useColour() : AppColors::neonGreen();
    // The square behind the sign takes the sign's own colour at 14% opacity. It is written out as
    // HexArgb below because the default colour name leaves out the alpha and would give a solid
    // square.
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
    // Ignored makes the layout disregard the label's width hint, so a long note cannot push the
    // amount off the card; the text wraps within whatever width is left.
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    detail->setWordWrap(true);  // a long note takes further lines on a phone
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    QLabel *amount = styledLabel(row.amount, AppTypography::bodyMedium());
    amount->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour.name()));
    line->addWidget(amount);
    return card;
}

}  // namespace

InventoryItemHistoryScreen::InventoryItemHistoryScreen(QString itemId, std::function<void()> edit,
                                                       state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), itemId_(std::move(itemId)), edit_(std::move(edit)) {
    setObjectName(names::history);
    page_ = settings::installPage(this, QStringLiteral("Item history"));
    editButton_ = barIconButton(names::historyEdit, Icon::edit, QStringLiteral("Edit item"));
    connect(editButton_, &IconButton::clicked, this, [this] {
        // The callback is copied before the route closes, so calling it afterwards does not read a
        // member of a screen that is already on its way out. The order matters too: the page is
        // closed first, then the edit begins.
        const std::function<void()> edit = edit_;
        if (Route *route = Route::of(this)) route->close(QStringLiteral("edit"));
        if (edit) edit();
    });
    page_->addAction(editButton_);
    auto *host = new QWidget;
    body_ = new QVBoxLayout(host);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    // The builder captures this and runs part for a row's texts, so a row's look may depend only
    // on those texts. Anything else read in part would not cause a row to be made again when it
    // changed.
    parts_ = std::make_unique<widgets::KeyedRows<QString, QStringList>>(
        body_, [this](const QStringList &shows) { return part(shows); });
    page_->column()->addWidget(host);
    page_->column()->addStretch(1);
    // The first fill comes last because refresh uses page_, editButton_ and parts_, which must all
    // be set by then.
    watcher_->rebuild();
}

InventoryItemHistoryScreen::~InventoryItemHistoryScreen() = default;

void InventoryItemHistoryScreen::refresh() {
    // Watching both providers ties the page to them: the stock list drives the figures and
    // movements, while the settings supply the country that decides how money is written.
    const InventoryItems &items = watcher_->watch(inventoryItemsProvider);
    const RestaurantSettings &settings = *watcher_->watch(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    InventoryRepository::ItemPtr item;
    // Looked up by id on each run instead of keeping the item, so a rename or a new quantity shows
    // up, and a deleted item leaves the pointer null.
    for (const auto &candidate : items)
        if (candidate->id == itemId_) item = candidate;
    // With no item there is nothing to edit, so the button goes and the title falls back to the
    // general one.
    editButton_->setVisible(bool(item));
    page_->titleLabel()->setText(item ? item->name : QStringLiteral("Item history"));
    // The page's parts as texts; a part is made again only when its texts changed.
    std::vector<std::pair<QString, QStringList>> parts;
    if (!item) {
        parts.push_back({QStringLiteral("notFound"), {QStringLiteral("notFound")}});
    } else {
        const Valuation v = valuationOf(*item, region);
        // The low line is sent only when v.low is set and is otherwise an empty string. part takes
        // a non-empty fifth entry as the low flag, so no separate flag is passed.
        parts.push_back({QStringLiteral("figures"),
                         {QStringLiteral("figures"), v.inStock, v.avgCost, v.value, v.low ? v.lowLine : QString()}});
        parts.push_back({QStringLiteral("caption"), {QStringLiteral("caption")}});
        // Movements are asked of the notifier and not watched on their own; they are read again
        // because the watched stock list makes refresh run.
        const InventoryRepository::Movements movements =
            watcher_->notifier(inventoryItemsProvider).movementsFor(itemId_);
        if (movements.empty()) parts.push_back({QStringLiteral("empty"), {QStringLiteral("empty")}});
        for (const auto &movement : movements) {
            const MovementRow row = movementRow(*movement, region);
            // The key joins a prefix to the movement's id, which keeps it apart from fixed keys
            // such as "caption" and steady when newer movements arrive above it. The entries are
            // kind, "out" or empty, title, detail and amount, in the order part reads them.
            parts.push_back({QStringLiteral("movement.") + movement->id,
                             {QStringLiteral("movement"), row.out ? QStringLiteral("out") : QString(), row.title,
                              row.detail, row.amount}});
        }
    }
    parts_->sync(parts);
}

QWidget *InventoryItemHistoryScreen::part(const QStringList &shows) {
    // QStringList::value gives an empty string for a position past the end, so the short lists of
    // one entry can be read the same way as the long ones.
    const QString &kind = shows.value(0);
    if (kind == QLatin1String("notFound")) return centredGrey(QStringLiteral("Item not found"), names::historyNotFound);
    if (kind == QLatin1String("caption")) {
        QLabel *caption = styledLabel(QStringLiteral("Purchase & usage history"), AppTypography::bodyLarge());
        caption->setStyleSheet(QStringLiteral("font-weight: 700;"));
        return caption;
    }
    if (kind == QLatin1String("empty"))
        return centredGrey(QStringLiteral("No stock movements yet.\nRestock or use this item to build its history."),
                           names::historyEmpty);
    if (kind == QLatin1String("movement"))
        return movementCard(MovementRow{shows.value(1) == QLatin1String("out"), shows.value(2), shows.value(3),
                                        shows.value(4)});
    // Whatever kind was not handled above is drawn as the figures card, so a new kind needs its
    // own branch before this point. Entry 4 is the low line, and it also turns the stock figure to
    // the warning colour.
    const bool low = !shows.value(4).isEmpty();
    auto *card = new AppCard(nullptr, 16);
    auto *figures = new QHBoxLayout;
    figures->addWidget(figure(QStringLiteral("IN STOCK"), shows.value(1), low ? AppColors::warning() : AppColors::textPrimary()), 1);
    figures->addWidget(figure(QStringLiteral("AVG COST"), shows.value(2), AppColors::neonGreen()), 1);
    figures->addWidget(figure(QStringLiteral("STOCK VALUE"), shows.value(3), AppColors::neonGreen()), 1);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(figures);
    if (low) {
        auto *lowRow = new QHBoxLayout;
        lowRow->setSpacing(6);
        lowRow->addWidget(Icon::label(Icon::warning, AppColors::warning(), 16));
        QLabel *lowLine = styledLabel(shows.value(4), AppTypography::bodySmall());
        lowLine->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::warning().name()));
        lowRow->addWidget(lowLine, 1);
        static_cast<QVBoxLayout *>(card->layout())->addLayout(lowRow);
    }
    return card;
}

}  // namespace features::inventory
