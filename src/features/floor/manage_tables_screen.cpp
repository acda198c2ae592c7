/*
 * Keeps a zone strip and a list of table cards in line with the live tables and zones. refresh
 * watches both providers, then rebuilds the strip and the list from the same snapshot, and a tap
 * on a chip changes selectedZoneId_ and calls refresh again. The body shows one of three pages:
 * spinner, empty text or cards. Edits happen in a table form or a zone dialog opened over the
 * screen; the dialog reports back through callbacks, and when there is no zone yet it runs before
 * the table form.
 */
#include "features/floor/manage_tables_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/floor/manage_tables_model.h"
#include "features/floor/table_form.h"
#include "features/floor/table_qr_panel.h"
#include "features/floor/zone_dialog.h"
#include "features/help/demo_help_button.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/waiter/tables/tables_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace features::floor {

using waiter::firestoreTablesProvider;
using waiter::firestoreZonesProvider;

namespace {

// A value still loading or failed without data gives an empty list, so callers that must tell
// "none" from "not known" have to look at the AsyncValue itself.
template <typename T>
std::vector<T> listOf(const state::AsyncValue<std::vector<T>> &value) {
    const std::vector<T> *list = value.valueOrNull();
    return list ? *list : std::vector<T>();
}

// Builds one card without a parent; the rows that ask for it place it in the list.
QWidget *tableCard(const RestaurantTable &table, const std::vector<Zone> &zones, std::function<void()> edit,
                   state::ProviderContainer &container) {
    auto *card = new AppCard(nullptr, 14);
    card->setObjectName(QStringLiteral("manageTables.table.%1").arg(table.number));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *upper = new QWidget;
    auto *row = new QHBoxLayout(upper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel *badge = styledLabel(tableBadge(table.number), AppTypography::headingSmall());
    badge->setAlignment(Qt::AlignCenter);
    // A 48 pixel square with the 24 pixel radius below makes the badge a circle.
    badge->setFixedSize(48, 48);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 24px;")
                             .arg(AppColors::neonGreen().name()));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(table.name, AppTypography::bodyLarge()));
    QLabel *details = styledLabel(QStringLiteral("%1 seats  ·  %2").arg(table.seatCount).arg(zoneNameOf(zones, table.zoneId)),
                                  AppTypography::bodySmall());
    details->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(details);
    row->addLayout(texts, 1);
    row->addWidget(Icon::label(Icon::edit, AppColors::textSecondary(), 22));
    // The tap covers the upper part alone, so using the QR panel below doesn't open the table
    // form.
    HandTap::on(upper, {.onTap = std::move(edit)});
    column->addWidget(upper);
    column->addWidget(new TableQrPanel(table, container));
    return card;
}

}  // namespace

ManageTablesScreen::ManageTablesScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)),
      strip_(new ChipRow),
      spinner_(new QWidget),
      empty_(new QWidget),
      cards_(new QWidget) {
    setObjectName(QStringLiteral("manageTables"));
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Manage Tables"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("tables"), watcher_->container()));
    strip_->setObjectName(QStringLiteral("manageTables.zones"));
    connect(strip_, &ChipRow::selected, this, [this](int index) {
        // Index 0 is "All", the zones follow from 1, and the chip after them is "+ Add Zone". With
        // two zones, 1 and 2 pick stripZones_[0] and [1], and 3 opens the dialog.
        if (index == 0) {
            selectedZoneId_.reset();
        } else if (index <= int(stripZones_.size())) {
            selectedZoneId_ = stripZones_[size_t(index - 1)].id;
        } else {
            openZoneDialog(std::nullopt);
        }
        // Needed after "+ Add Zone" too: the filter hasn't changed, and the rebuilt strip moves
        // the highlight back to the chip picked before.
        refresh();
    });
    page->column()->addWidget(strip_);

    auto *bodyHost = new QWidget;
    body_ = new QStackedLayout(bodyHost);
    auto *spinnerColumn = new QVBoxLayout(spinner_);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new Spinner(28), 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(1);
    body_->addWidget(spinner_);
    empty_->setObjectName(QStringLiteral("manageTables.empty"));
    auto *emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(Icon::label(Icon::tableRestaurant, AppColors::textMuted(), 44), 0, Qt::AlignHCenter);
    emptyTitle_ = styledLabel(QString(), AppTypography::headingSmall());
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyHint_ = styledLabel(QString(), AppTypography::bodySmall());
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setProperty("tone", QStringLiteral("secondary"));
    emptyColumn->addWidget(emptyHint_);
    emptyColumn->addStretch(2);
    body_->addWidget(empty_);
    list_ = new QVBoxLayout(cards_);
    // The bottom margin lets the last card scroll clear of the floating "Add Table" button.
    list_->setContentsMargins(0, 0, 0, 72);
    list_->setSpacing(12);
    list_->addStretch(1);
    // The zones are part of each row's value because a card prints its zone's name; a renamed zone
    // then changes the value and the card is made anew.
    cardRows_ = std::make_unique<widgets::KeyedRows<QString, std::pair<RestaurantTable, std::vector<Zone>>>>(
        list_, [this](const std::pair<RestaurantTable, std::vector<Zone>> &row) {
            // The edit callback outlives this call, so it needs its own copy of the table, not the
            // reference.
            const RestaurantTable table = row.first;
            return tableCard(
                table, row.second, [this, table] { openForm(table); }, watcher_->container());
        });
    body_->addWidget(cards_);
    page->column()->addWidget(bodyHost, 1);

    addTable_ = AppButton::primary(QStringLiteral("+  Add Table"), [this] { openForm(std::nullopt); });
    addTable_->setObjectName(QStringLiteral("manageTables.addTable"));
    // The button belongs to no layout. It floats over the page as a child of the screen, and
    // resizeEvent places it.
    addTable_->setParent(this);
    addTable_->raise();
    // Must come last: refresh uses body_, cardRows_ and the empty page's labels, which are set
    // above and not in the initializer list.
    watcher_->rebuild();
}

void ManageTablesScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The size has to be settled before the move, which counts back from the right and bottom
    // edges. On a 400 by 800 screen a 140 by 48 button lands at 236, 728.
    addTable_->adjustSize();
    addTable_->move(width() - addTable_->width() - 24, height() - addTable_->height() - 24);
    addTable_->raise();
}

void ManageTablesScreen::refresh() {
    const auto tablesValue = watcher_->watch(firestoreTablesProvider);
    const auto zonesValue = watcher_->watch(firestoreZonesProvider);
    const std::vector<RestaurantTable> tables = listOf(tablesValue);
    const std::vector<Zone> zones = listOf(zonesValue);
    rebuildStrip(zones, tables);
    // Only the tables' loading state decides on the spinner. While the zones have no data the
    // strip holds just "All" and "+ Add Zone".
    rebuildList(zones, tables, tablesValue.isLoading());
}

void ManageTablesScreen::rebuildStrip(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables) {
    // Kept in the same order as the chips, since the selection handler turns a chip's index into a
    // zone through this list.
    stripZones_ = zones;
    // Removing and selecting chips could emit `selected`, whose handler changes the filter and
    // calls refresh in the middle of this rebuild.
    QSignalBlocker quiet(strip_);
    while (strip_->count() > 0) delete strip_->chip(strip_->count() - 1);
    strip_->addChip(QStringLiteral("All"), int(tables.size()));
    int selected = 0;
    for (size_t i = 0; i < zones.size(); ++i) {
        Chip *chip = strip_->addChip(zones[i].name, int(tablesInZone(tables, zones[i].id)));
        // A copy for the long press, which fires long after `zones` is gone.
        const Zone zone = zones[i];
        HandTap::on(chip, {.onLongPress = [this, zone] { openZoneDialog(zone); }});
        // The added 1 makes room for the "All" chip at index 0.
        if (selectedZoneId_ && *selectedZoneId_ == zones[i].id) selected = int(i) + 1;
    }
    // Has to stay the last chip, because the handler takes an index past the zones to mean a new
    // zone.
    Chip *add = strip_->addChip(QStringLiteral("+ Add Zone"));
    add->setObjectName(QStringLiteral("manageTables.addZone"));
    strip_->setSelectedIndex(selected);
}

void ManageTablesScreen::rebuildList(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables,
                                     bool loading) {
    // The existing cards are left as they are behind the spinner, so sync can still keep the
    // unchanged ones once the data is back.
    if (loading) {
        body_->setCurrentWidget(spinner_);
        return;
    }
    const std::vector<RestaurantTable> visible = visibleTables(tables, selectedZoneId_);
    if (visible.empty()) {
        const EmptyTexts texts = emptyTexts(selectedZoneId_.has_value());
        emptyTitle_->setText(texts.title);
        emptyHint_->setText(texts.hint);
        // Drops the cards of the earlier filter, so none stay alive behind the empty page.
        cardRows_->clear();
        body_->setCurrentWidget(empty_);
        return;
    }
    std::vector<std::pair<QString, std::pair<RestaurantTable, std::vector<Zone>>>> rows;
    rows.reserve(visible.size());
    // Keyed by id and not by number, so a renumbered table is still the same row with a new value.
    for (const RestaurantTable &table : visible) rows.push_back({table.id, {table, zones}});
    cardRows_->sync(rows);
    body_->setCurrentWidget(cards_);
}

void ManageTablesScreen::openForm(const std::optional<RestaurantTable> &existing) {
    const std::vector<Zone> zones = listOf(watcher_->read(firestoreZonesProvider));
    // Without a zone a table has nowhere to go: the zone comes first.
    if (zones.empty()) {
        // The table goes along, so an edit stays an edit once the zone has been made.
        openZoneDialog(std::nullopt, true, existing);
        return;
    }
    openTableForm(existing, zones);
}

void ManageTablesScreen::openTableForm(const std::optional<RestaurantTable> &existing, const std::vector<Zone> &zones) {
    SheetOptions options;
    options.heightShare = 0.9;
    openBottomSheet(this, new TableForm(watcher_->container(), existing, zones), options);
}

// Collects what the dialog needs to know and what to do after a create or a delete. Without an
// overlay host nothing opens and no callback is ever called.
void ManageTablesScreen::openZoneDialog(const std::optional<Zone> &existing, bool thenAddTable,
                                        const std::optional<RestaurantTable> &table) {
    OverlayHost *host = OverlayHost::of(this);
    if (!host) return;
    ZoneDialog::Context context;
    context.zonesCount = int64_t(stripZones_.size());
    context.existing = existing;
    context.currencySymbol = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country).currencySymbol;
    // The dialog keeps the callbacks and may outlive the screen. The QPointer turns null when the
    // screen is destroyed, and each callback tests it first.
    QPointer<ManageTablesScreen> self(this);
    // Reads the tables when called, not when the dialog opens. No value means the tables aren't
    // known, which differs from an empty list, where the zone surely has none.
    context.tablesNow = [self]() -> std::optional<std::vector<RestaurantTable>> {
        if (!self) return std::nullopt;
        const auto value = self->watcher_->read(firestoreTablesProvider);
        if (const auto *list = value.valueOrNull()) return *list;
        return std::nullopt;
    };
    // The new zone is handed straight to the form, because the live zone list may not contain it
    // yet.
    if (thenAddTable)
        context.afterCreate = [self, table](const Zone &zone) {
            if (self) self->openTableForm(table, {zone});
        };
    context.afterDelete = [self](const QString &zoneId) {
        // Deleting a zone that isn't picked leaves the filter alone. Deleting the picked one falls
        // back to "All", as its id would match no chip.
        if (!self || self->selectedZoneId_ != zoneId) return;
        self->selectedZoneId_.reset();
        self->refresh();
    };
    host->push(new ZoneDialog(watcher_->container(), std::move(context)));
}

}  // namespace features::floor
