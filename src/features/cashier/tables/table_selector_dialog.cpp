/*
 * Builds a square tile for each table, laid out in one grid per zone, and then keeps the tiles'
 * look and caption in step with the orders. The constructor fills tiles_, keyed by table number,
 * and starts the watcher afterwards; refresh then walks that map without rebuilding the layout. A
 * press closes the dialog with a map naming the table, and Cancel closes it with no value.
 */
#include "features/cashier/tables/table_selector_dialog.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "core/widgets/text_style.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/table_selector_model.h"
#include "features/waiter/tables/floor_tile.h"
#include "features/waiter/tables/pick_sheets_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace features::cashier {

using features::waiter::FloorTile;

namespace {

// Fixes the scroll area's width, and the tile size and the heading's text limit are worked out
// from it.
constexpr int kListWidth = 320;
constexpr int kTilesPerRow = 4;

QWidget *zoneHeading(const QString &title, int count) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 2);
    // Created empty so that its own font can measure the title. The text is put in upper case
    // before it is shortened, as capitals are wider, and the 48 taken off leaves room for the
    // count beside it.
    QLabel *label = captionLabel(QString());
    label->setText(label->fontMetrics().elidedText(title.toUpper(), Qt::ElideRight, kListWidth - 48));
    layout->addWidget(label, 1);
    layout->addWidget(Pill::count(count, QStringLiteral("muted")));
    return row;
}

// Stands in for the whole list when there are no tables; the Cancel button is still added under
// it.
QWidget *noTables() {
    auto *box = new QWidget;
    box->setObjectName(names::kTableSelectorEmpty);
    auto *layout = new QVBoxLayout(box);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(Icon::label(Icon::tableRestaurant, AppColors::textMuted(), 44), 0, Qt::AlignHCenter);
    QLabel *text = styledLabel(QStringLiteral("No tables set up yet"), AppTypography::bodyLarge());
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    QLabel *hint = styledLabel(QStringLiteral("Settings → Manage Tables"), AppTypography::bodySmall());
    hint->setProperty("tone", QStringLiteral("secondary"));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    return box;
}

}  // namespace

TableSelectorDialog::TableSelectorDialog(std::vector<RestaurantTable> tables, const std::vector<Zone> &zones,
                                         state::ProviderContainer &container, int screenHeight)
    : DialogRoute(QStringLiteral("Select Table"), true), tables_(std::move(tables)) {
    setObjectName(names::kTableSelector);
    setMaxWidth(kListWidth + 64);
    // The parameter has been moved from by now, so the member is read from here on.
    if (tables_.empty()) {
        body()->addWidget(noTables());
    } else {
        auto *list = new QWidget;
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        // Works out to (320 - 16 - 3 * 8) / 4 = 70, so a full row of four tiles and three gaps
        // takes 304 of the 320.
        const int tileSide = (kListWidth - 16 - (kTilesPerRow - 1) * 8) / kTilesPerRow;
        for (const ZoneGroup &group : byZone(tables_, zones)) {
            // A group without a title gets its grid but no heading.
            if (!group.title.isEmpty()) column->addWidget(zoneHeading(group.title, int(group.tables.size())));
            auto *gridBox = new QWidget;
            auto *grid = new QGridLayout(gridBox);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setSpacing(8);
            grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Gives columns without a tile their width too, so a zone with two tables lines up
            // with one that fills its rows.
            for (int column = 0; column < kTilesPerRow; ++column) grid->setColumnMinimumWidth(column, tileSide);
            int index = 0;
            for (const RestaurantTable &table : group.tables) {
                auto *tile = new FloorTile(QStringLiteral("T%1").arg(table.number), QString());
                tile->setObjectName(names::selectorTable(table.number));
                tile->setFixedSize(tileSide, tileSide);
                // The handlers run long after the loop and its groups are gone, so they capture
                // the number by value.
                const int64_t number = table.number;
                connect(tile, &QAbstractButton::clicked, this, [this, number] {
                    close(QVariantMap{{QStringLiteral("table"), qlonglong(number)}});
                });
                // Connected on all tiles because a table can fill or empty while the dialog is
                // open; the look is read at the moment of the press.
                connect(tile, &FloorTile::longPressed, this, [this, tile, number] {
                    // Only an occupied table has anything to move or merge.
                    if (tile->look() != FloorTile::Look::occupied) return;
                    close(QVariantMap{{QStringLiteral("table"), qlonglong(number)}, {QStringLiteral("manage"), true}});
                });
                // Fills row by row: index 5 goes to row 1, column 1.
                grid->addWidget(tile, index / kTilesPerRow, index % kTilesPerRow);
                tiles_.insert(number, tile);
                ++index;
            }
            column->addWidget(gridBox);
        }
        column->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        scroll->setFixedWidth(kListWidth);
        // At most 420, and less on a low screen: a height of 600 gives 330, while 900 would give
        // 495 and is held to 420.
        scroll->setFixedHeight(std::min(420, int(screenHeight * 0.55)));
        body()->addWidget(scroll);
    }
    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kTableSelectorCancel);
    body()->addLayout(actionRow({cancel}));

    // Comes after the tiles are made, since refresh can only reach tiles already in the map.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void TableSelectorDialog::refresh() {
    // The value returned is not used; the call is there so that a change to the parked carts
    // triggers another refresh. The seats themselves are asked of the notifier below.
    watcher_->watch(activeOrdersProvider);
    const ActiveOrdersNotifier &parked = watcher_->notifier(activeOrdersProvider);
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
        // Watched table by table, so a change in any shown table's kitchen seats also leads back
        // here.
        const auto &openSeats = watcher_->watch(waiterOpenSeatsForTableProvider(it.key()));
        // Counts distinct seats: parked carts on 1 and 2 with kitchen orders on 2 and 3 make
        // three.
        const std::size_t occupied = occupiedSeatsOf(parked.getOccupiedSeats(it.key()), openSeats).size();
        it.value()->setLook(occupied > 0 ? FloorTile::Look::occupied : FloorTile::Look::plain);
        // The empty caption matters for a table that has just been freed, as it removes the old
        // count.
        it.value()->setCaption(occupied > 0 ? features::waiter::seatCountText(occupied) : QString());
    }
}

}  // namespace features::cashier
