/*
 * Shows the table and seat pick sheets and hands the choice back to an awaiting caller. Each
 * constructor builds the frame, the keyed rows and then a watcher, whose rebuild fills the sheet
 * for the first time. From then on refresh() reads the live floor through the watcher, lets the
 * pick model compute the tiles, syncs the rows and sets their looks. A tap closes the surrounding
 * route with a QVariant, which the show functions convert; in multi choice, taps collect in
 * chosen_ until the merge button sends them.
 */
#include "features/waiter/tables/table_pick_sheet.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/text_style.h"
#include "features/waiter/object_names.h"
#include "features/waiter/tables/floor_tile.h"
#include "features/waiter/tables/tables_providers.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::waiter {

namespace {

constexpr QSize kTileSize(76, 64);

// Title (bold), subtitle, and the scrolling body below them.
QVBoxLayout *sheetFrame(QWidget *sheet, const QString &title, const QString &subtitle, QWidget *body) {
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(6);
    QLabel *heading = styledLabel(title, AppTypography::headingSmall());
    heading->setObjectName(names::kPickTitle);
    layout->addWidget(heading);
    QLabel *sub = styledLabel(subtitle, AppTypography::bodySmall());
    sub->setWordWrap(true);
    sub->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(sub);
    layout->addSpacing(6);
    auto *scroll = new QScrollArea;
    // Lets the body take the width of the scroll area, so the tiles inside can wrap to it instead
    // of keeping a width of their own.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    // The stretch gives the spare height to the scroll area, so a button added to the returned
    // layout sits below it and does not scroll away.
    layout->addWidget(scroll, 1);
    return layout;
}

void closeSheet(QWidget *content, QVariant answer) {
    // Without a surrounding route there is nothing to close, and the answer is dropped.
    if (Route *route = Route::of(content)) route->close(std::move(answer));
}

}  // namespace

TablePickSheet::TablePickSheet(QString title, QString subtitle, TablePickOptions options,
                               state::ProviderContainer &container)
    : options_(std::move(options)) {
    setObjectName(names::kTablePick);
    auto *body = new QWidget;
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    // Takes up the spare height, so that a few sections are not spread over the whole sheet.
    list_->addStretch(1);
    sections_ = std::make_unique<widgets::KeyedRows<QString, QStringList>>(
        list_, [this](const QStringList &tiles) { return section(tiles); });
    QVBoxLayout *layout = sheetFrame(this, title, subtitle, body);
    if (options_.multi) {
        merge_ = AppButton::primary(mergeButtonText(0), [this] {
            // An empty list would reach the caller as a valid answer with no tables, so nothing is
            // sent until a table is chosen.
            if (chosen_.empty()) return;
            QVariantList answer;
            for (int64_t t : chosen_) answer.push_back(QVariant::fromValue<qlonglong>(t));
            closeSheet(this, answer);
        });
        merge_->setObjectName(names::kTablePickMerge);
        merge_->setFillWidth();
        layout->addWidget(merge_);
    }
    // Comes last because refresh() needs the rows and the merge button in place. The first rebuild
    // is a separate call after the assignment, since refresh() reads its providers through
    // watcher_.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

TablePickSheet::~TablePickSheet() = default;

// Runs when a watched provider changes and also straight from tap(), because a change of chosen_
// is not something the watcher sees.
void TablePickSheet::refresh() {
    const auto &zones = watcher_->watch(zonesProvider);
    const auto &tables = watcher_->watch(tablesProvider);
    const std::vector<TablePickSection> sections = tablePickSections(zones, tables, options_, chosen_);
    // A section per zone, made again only when its tables or their captions change; a tap or a
    // seat taken elsewhere sets the tiles' looks in place.
    std::vector<std::pair<QString, QStringList>> shown;
    for (const TablePickSection &section : sections) {
        // The row's value is a flat list that section() reads back: a zone PATIO with table 4
        // holding two seats and table 5 free becomes PATIO, 4, 2 seats, 5, free. Captions belong
        // in it because a tile gets its caption only when it is made; selection stays out, so a
        // tap does not remake the section.
        QStringList tiles{section.heading};
        for (const TablePickTile &t : section.tiles) tiles << QString::number(t.number) << t.caption;
        shown.push_back({section.heading, tiles});
    }
    // Must run before the loop below: it may create tiles, which section() enters in tiles_ and
    // which start with the plain look.
    sections_->sync(shown);
    // tiles_ holds guarded pointers, so a tile deleted with its old section reads as null and is
    // skipped.
    for (const TablePickSection &section : sections)
        for (const TablePickTile &t : section.tiles)
            if (FloorTile *tile = tiles_.value(t.number)) {
                tile->setLook(t.selected ? FloorTile::Look::selected
                                         : (t.occupied ? FloorTile::Look::amber : FloorTile::Look::plain));
                // Both are needed: dimming only fades the painting, while disabling is what stops
                // the taps.
                tile->setDimmed(!t.enabled);
                tile->setEnabled(t.enabled);
            }
    if (merge_) {
        merge_->setLabel(mergeButtonText(chosen_.size()));
        merge_->setEnabled(!chosen_.empty());
    }
}

QWidget *TablePickSheet::section(const QStringList &tiles) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(list_->spacing());
    QLabel *heading = captionLabel(tiles.value(0));
    column->addWidget(heading);
    auto *grid = new QWidget;
    auto *flow = new FlowLayout(grid, 8, 8);
    // Number and caption come in pairs after the heading, so the step is two, and the bound makes
    // sure a caption follows each number.
    for (qsizetype i = 1; i + 1 < tiles.size(); i += 2) {
        const int64_t number = tiles[i].toLongLong();
        auto *tile = new FloorTile(QStringLiteral("T%1").arg(number), tiles[i + 1]);
        tile->setObjectName(names::pickTable(number));
        tile->setFixedSize(kTileSize);
        connect(tile, &QAbstractButton::clicked, this, [this, number] { tap(number); });
        flow->addWidget(tile);
        // Replaces the entry left by an earlier build of the section, so refresh() styles the new
        // tile and not the one being discarded.
        tiles_.insert(number, tile);
    }
    column->addWidget(grid);
    return box;
}

void TablePickSheet::tap(int64_t table) {
    haptics::selectionClick();
    if (!options_.multi) {
        // A list even for one table, so showTablePickSheet() reads both modes the same way.
        closeSheet(this, QVariantList{QVariant::fromValue<qlonglong>(table)});
        return;
    }
    chosen_ = toggledChoice(chosen_, table);
    refresh();
}

SeatPickSheet::SeatPickSheet(int64_t table, QString title, QString subtitle, SeatPickOptions options,
                             state::ProviderContainer &container)
    : table_(table), options_(std::move(options)) {
    setObjectName(names::kSeatPick);
    auto *chips = new QWidget;
    // The seat number is both key and value, so the value of a kept row never changes and gives no
    // cause to build its chip again.
    chips_ = std::make_unique<widgets::KeyedRows<int64_t, int64_t, FlowLayout>>(
        new FlowLayout(chips, 8, 8), [this](int64_t seat) { return seatChip(seat); });
    sheetFrame(this, title, subtitle, chips);
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

SeatPickSheet::~SeatPickSheet() = default;

// The caption starts empty because refresh() sets word and look right after the sync that calls
// this.
FloorTile *SeatPickSheet::seatChip(int64_t seat) {
    auto *chip = new FloorTile(QStringLiteral("S%1").arg(seat), QString());
    chip->setObjectName(names::pickSeat(seat));
    chip->setFixedSize(kTileSize);
    connect(chip, &QAbstractButton::clicked, this, [this, seat] {
        haptics::selectionClick();
        closeSheet(this, QVariant::fromValue<qlonglong>(seat));
    });
    return chip;
}

void SeatPickSheet::refresh() {
    // When the table drops off the floor while the sheet is open, the summary is empty and the
    // model falls back to its default seat count.
    const auto summary = summaryOf(watcher_->watch(tablesProvider), table_);
    const std::vector<SeatPickChip> chips = seatPickChips(summary, options_);
    // A chip per seat, kept while its seat stays (a focused chip keeps its focus); words and
    // looks are set in place.
    std::vector<std::pair<int64_t, int64_t>> seats;
    for (const SeatPickChip &c : chips) seats.push_back({c.seat, c.seat});
    chips_->sync(seats);
    for (const SeatPickChip &c : chips) {
        // The cast holds because seatChip() is the only maker of these rows and returns a
        // FloorTile.
        auto *chip = static_cast<FloorTile *>(chips_->row(c.seat));
        if (!chip) continue;
        chip->setCaption(c.word);
        chip->setLook(c.mark == SeatChipMark::green   ? FloorTile::Look::green
                      : c.mark == SeatChipMark::amber ? FloorTile::Look::amber
                                                      : FloorTile::Look::plain);
        chip->setDimmed(c.dimmed);
        chip->setEnabled(c.pickable);
    }
}

namespace {

constexpr double kTableSheetShare = 0.75;
constexpr double kSeatSheetShare = 0.5;

}  // namespace

QCoro::Task<std::optional<std::vector<int64_t>>> showTablePickSheet(QWidget *from, state::ProviderContainer &container,
                                                                    QString title, QString subtitle,
                                                                    TablePickOptions options) {
    auto *sheet = new TablePickSheet(std::move(title), std::move(subtitle), std::move(options), container);
    const SheetOptions sheetOptions{kTableSheetShare, true};
    QVariant answer = co_await showBottomSheet(from, sheet, sheetOptions);
    // Checked before converting, since toList() would turn an invalid answer into an empty list
    // and hide that the sheet was dismissed. The sheet itself is not touched after the await; only
    // the answer is used.
    if (!answer.isValid()) co_return std::nullopt;
    std::vector<int64_t> tables;
    for (const QVariant &v : answer.toList()) tables.push_back(v.toLongLong());
    co_return tables;
}

QCoro::Task<std::optional<int64_t>> showSeatPickSheet(QWidget *from, state::ProviderContainer &container, int64_t table,
                                                      QString title, QString subtitle, SeatPickOptions options) {
    auto *sheet = new SeatPickSheet(table, std::move(title), std::move(subtitle), std::move(options), container);
    const SheetOptions sheetOptions{kSeatSheetShare, true};
    QVariant answer = co_await showBottomSheet(from, sheet, sheetOptions);
    // Without this check a dismissed sheet would convert to seat 0.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toLongLong();
}

}  // namespace features::waiter
