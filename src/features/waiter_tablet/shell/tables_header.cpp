/*
 * Builds the bar above the tables and the zone and notification sheets that it opens. The header
 * and the two sheets follow one pattern: the constructor builds the controls, then a
 * ProviderWatcher is created with refresh as its callback, and refresh copies the providers'
 * values into the controls. The sheets hold their changing rows in KeyedRows, so a row is matched
 * by its key and updated in place. A picked zone is written to currentZoneProvider, which the
 * header reads as well; a tapped notification closes its sheet and pushes the address of the order
 * screen.
 */
#include "features/waiter_tablet/shell/tables_header.h"

#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/help/demo_help_button.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/shell/icon_circle_button.h"
#include "features/waiter_tablet/shell/notifications_model.h"
#include "features/waiter_tablet/shell/profile_sheet.h"
#include "features/waiter_tablet/taking/order_draft.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace features::waiter_tablet {

namespace {

void closeRoute(QWidget *content) {
    // Content for which no route is found is left as it is.
    if (Route *route = Route::of(content)) route->close();
}

constexpr int kReadyTilePulseHalfPeriodMs = 1100;

// A notification's button inside its glow; none for a section heading.
QPushButton *tileButton(QWidget *row) {
    // A null row gives null too, since qobject_cast passes null through, so refresh can hand over
    // the result of a row lookup directly.
    return qobject_cast<PulseHalo *>(row) ? row->findChild<QPushButton *>() : nullptr;
}

}  // namespace

TablesHeader::TablesHeader(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 4);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    // The two marks share one place, so the zone name below never moves.
    marks_ = new QStackedLayout;
    // Builds a dot and a word in one holder, adds the holder to marks_ and returns it, so that
    // refresh can pick the visible mark by pointer.
    const auto mark = [this](const QString &name, const QString &text, const QColor &colour, bool pulsing) {
        auto *holder = new QWidget(this);
        holder->setObjectName(name);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        if (pulsing)
            line->addWidget(pulsingDot(colour, 8, holder));
        else
            line->addWidget(Icon::label(Icon::circle, colour, 10, holder));
        QLabel *label = styledLabel(text, AppTypography::label(), holder);
        label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
        line->addWidget(label);
        line->addStretch(1);
        marks_->addWidget(holder);
        return holder;
    };
    live_ = mark(names::kHeaderLive, QStringLiteral("LIVE"), AppColors::neonGreen(), true);
    notLive_ = mark(names::kHeaderNotLive, QStringLiteral("NOT LIVE"), AppColors::textMuted(), false);
    left->addLayout(marks_);
    zone_ = new QPushButton(this);
    zone_->setObjectName(names::kHeaderZone);
    zone_->setFlat(true);
    zone_->setMinimumHeight(44);
    zone_->setStyleSheet(QStringLiteral("QPushButton{text-align:left;font-size:18px;font-weight:800;border:none;}"));
    // The arrow follows the zone's name.
    zone_->setLayoutDirection(Qt::RightToLeft);
    zone_->setIcon(Icon::icon(Icon::expandMore, AppColors::textPrimary(), 22));
    connect(zone_, &QPushButton::clicked, this, [this] { openZonePicker(); });
    // The right-to-left direction that puts the arrow after the name would also mirror AlignLeft
    // to the right; AlignAbsolute keeps the button at the left.
    left->addWidget(zone_, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    row->addLayout(left, 1);
    row->addWidget(new help::DemoHelpButton(QStringLiteral("waiter"), container, this));
    bell_ = new IconCircleButton(Icon::notifications, false, this);
    bell_->setObjectName(names::kHeaderBell);
    connect(bell_, &QAbstractButton::clicked, this, [this] { openNotifications(); });
    row->addWidget(bell_);
    auto *profile = new IconCircleButton(Icon::person, true, this);
    profile->setObjectName(names::kHeaderProfile);
    connect(profile, &QAbstractButton::clicked, this, [this] { openProfile(); });
    row->addWidget(profile);
    // refresh writes to marks_, zone_ and bell_, so the watcher is created after them.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void TablesHeader::refresh() {
    marks_->setCurrentWidget(watcher_->watch(waiter::activeOrdersLiveProvider) ? live_ : notLive_);
    const auto &zone = watcher_->watch(waiter::currentZoneProvider);
    // No current zone means that the tables are not filtered.
    zone_->setText(zone ? zone->name : QStringLiteral("All Zones"));
    const int64_t count = int64_t(watcher_->watch(waiterNotificationsProvider).size());
    const int64_t urgent = watcher_->watch(urgentNotificationCountProvider);
    // The badge counts all notifications, while the pulse depends on the urgent ones alone: three
    // that are not urgent give a badge without a pulse. A count of 0 clears the badge.
    bell_->setBadge(count >= 1 ? badgeText(count) : QString());
    bell_->setPulseFlag(urgent > 0);
}

void TablesHeader::openZonePicker() {
    haptics::selectionClick();
    SheetOptions options;
    options.heightShare = 0.6;
    // The sheet gets the header's own container, so a zone picked there is the one that refresh
    // reads here.
    openBottomSheet(this, new ZonePickerSheet(watcher_->container()), options);
}

void TablesHeader::openNotifications() {
    haptics::selectionClick();
    SheetOptions options;
    options.heightShare = 0.75;
    openBottomSheet(this, new NotificationsSheet(watcher_->container()), options);
}

void TablesHeader::openProfile() {
    haptics::selectionClick();
    OverlayHost::of(this)->push(new ProfileSheet(watcher_->container()));
}

namespace {

QString zoneTileText(const QString &label, int64_t tables) {
    return QStringLiteral("%1    %2 tables").arg(label).arg(tables);
}

QPushButton *zoneTile(const QString &name) {
    auto *b = new QPushButton;
    b->setObjectName(name);
    b->setMinimumHeight(48);
    return b;
}

// Sets the complete look for both states, so the same call that marks a new choice on one tile
// also resets the tile that lost it.
void markZoneTile(QPushButton *b, bool selected) {
    b->setIcon(Icon::icon(selected ? Icon::radioChecked : Icon::radioUnchecked,
                          selected ? AppColors::neonGreen() : AppColors::textSecondary(), 20));
    b->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0 12px;border-radius:12px;border:1px solid "
                                    "%1;color:%2;}")
                         .arg(AppColors::surfaceBorder().name(),
                              (selected ? AppColors::neonGreen() : AppColors::textPrimary()).name()));
}

}  // namespace

ZonePickerSheet::ZonePickerSheet(state::ProviderContainer &container) {
    setObjectName(QStringLiteral("zonePicker"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(styledLabel(QStringLiteral("Filter by Zone"), AppTypography::headingSmall()));
    count_ = styledLabel(QString(), AppTypography::bodySmall());
    layout->addWidget(count_);
    all_ = zoneTile(QStringLiteral("zonePicker.all"));
    // All Zones is picked as "no id", which pick turns into an empty filter.
    connect(all_, &QPushButton::clicked, this, [this] { pick(std::nullopt); });
    layout->addWidget(all_);
    // The title, the count and All Zones take places 0 to 2 of the layout, so the 3 handed to
    // KeyedRows below is the first place after them. It has to change if a widget is added above.
    // The stretch ends up under the tiles and holds them at the top.
    layout->addStretch(1);
    // The zones' tiles stand after "All Zones"; a tile stays while its zone is offered.
    zones_ = std::make_unique<widgets::KeyedRows<QString, ZoneTile>>(
        layout,
        [this](const ZoneTile &tile) {
            QPushButton *b = zoneTile(QStringLiteral("zonePicker.zone.") + tile.id);
            b->setText(zoneTileText(tile.name, tile.tables));
            // The tile remembers its zone's id and not the zone, so a tap looks up the zone as
            // last offered, with its current name and tables.
            connect(b, &QPushButton::clicked, this, [this, id = tile.id] { pick(id); });
            return b;
        },
        [](QWidget *row, const ZoneTile &tile) {
            static_cast<QPushButton *>(row)->setText(zoneTileText(tile.name, tile.tables));
        },
        3);
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

ZonePickerSheet::~ZonePickerSheet() = default;

void ZonePickerSheet::refresh() {
    const auto &zones = watcher_->watch(waiter::zonesProvider);
    const auto &access = watcher_->watch(waiter::waiterAccessibleZoneIdsProvider);
    const auto &current = watcher_->watch(waiter::currentZoneProvider);
    // Kept as a member because pick searches it later; it is filled anew on each refresh.
    offered_.clear();
    // An access set that is absent means no restriction, whereas one that is present but empty
    // offers no zone at all.
    for (const Zone &zone : zones)
        if (!access || access->contains(zone.id)) offered_.push_back(zone);
    count_->setText(QStringLiteral("%1 %2 configured")
                        .arg(offered_.size())
                        .arg(offered_.size() == 1 ? QStringLiteral("zone") : QStringLiteral("zones")));
    int64_t all = 0;
    std::vector<std::pair<QString, ZoneTile>> tiles;
    for (const Zone &zone : offered_) {
        // The figure beside All Zones covers the offered zones only: two of them with 8 and 5
        // tables give 13, whatever the others hold.
        all += int64_t(zone.tableNumbers.size());
        tiles.push_back({zone.id, {zone.id, zone.name, int64_t(zone.tableNumbers.size())}});
    }
    all_->setText(zoneTileText(QStringLiteral("All Zones"), all));
    // With no current zone, All Zones is the selected tile.
    markZoneTile(all_, !current);
    // The rows are synced before they are marked, because a new zone's tile has to exist first.
    // The selection is not part of the ZoneTile values built above, so it is painted separately on
    // each refresh.
    zones_->sync(tiles);
    for (const Zone &zone : offered_)
        if (auto *tile = static_cast<QPushButton *>(zones_->row(zone.id)))
            markZoneTile(tile, current && current->id == zone.id);
}

// No id clears the filter. An id that is no longer offered changes nothing and leaves the sheet
// open, so the waiter can choose again from the current tiles.
void ZonePickerSheet::pick(const std::optional<QString> &zoneId) {
    std::optional<Zone> zone;
    if (zoneId) {
        const auto it = std::find_if(offered_.begin(), offered_.end(), [&](const Zone &z) { return z.id == *zoneId; });
        if (it == offered_.end()) return;  // gone while the sheet was open
        zone = *it;
    }
    // The choice is stored first and the sheet closed last, since the watcher used here belongs to
    // the sheet.
    watcher_->notifier(waiter::currentZoneProvider).setState(zone);
    closeRoute(this);
}

NotificationsSheet::NotificationsSheet(state::ProviderContainer &container) {
    setObjectName(QStringLiteral("notifications"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QHBoxLayout;
    title->addWidget(pulsingDot(AppColors::neonGreen(), 8));
    title->addWidget(styledLabel(QStringLiteral("NOTIFICATIONS"), AppTypography::headingSmall()));
    title->addStretch(1);
    count_ = styledLabel(QString(), AppTypography::label());
    title->addWidget(count_);
    layout->addLayout(title);

    allClear_ = new QWidget;
    auto *clear = new QVBoxLayout(allClear_);
    clear->setContentsMargins(0, 0, 0, 0);
    clear->addStretch(1);
    clear->addWidget(Icon::label(Icon::checkCircle, AppColors::neonGreen(), 48), 0, Qt::AlignHCenter);
    for (const QString &text :
         {QStringLiteral("All clear"), QStringLiteral("You're caught up — nothing needs attention right now.")}) {
        QLabel *label = styledLabel(text, AppTypography::bodyMedium());
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        clear->addWidget(label);
    }
    clear->addStretch(2);
    // This widget and the scroll area below have the same stretch, and refresh shows one while
    // hiding the other, so whichever is visible fills the sheet under the title.
    layout->addWidget(allClear_, 1);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addStretch(1);
    scroll_->setWidget(body);
    layout->addWidget(scroll_, 1);
    // A section heading or a tile per notification, kept while the list holds it; a tile's
    // age is set in place.
    rows_ = std::make_unique<widgets::KeyedRows<QString, QStringList>>(
        column, [this](const QStringList &row) { return notificationRow(row); },
        [](QWidget *row, const QStringList &item) {
            // Only the text can change under one key: kind, table and seat are part of the key,
            // and the tile's icon and address follow from them. A heading has no button here and
            // is left alone.
            if (QPushButton *tile = tileButton(row)) tile->setText(item.value(1));
        });

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

NotificationsSheet::~NotificationsSheet() = default;

// Makes the widget for one row as refresh packs it: field 0 is "section" or "tile", 1 the text, 2
// the kind as a number and 3 the order screen's address. A heading has the first two alone and
// returns before the others are read.
QWidget *NotificationsSheet::notificationRow(const QStringList &row) {
    if (row.value(0) == QLatin1String("section")) return styledLabel(row.value(1), AppTypography::label());
    const auto kind = NotificationKind(row.value(2).toInt());
    auto *tile = new QPushButton(row.value(1));
    tile->setIcon(Icon::icon(kind == NotificationKind::ready      ? Icon::roomService
                             : kind == NotificationKind::longWait ? Icon::timer
                                                                  : Icon::fiberNew,
                             AppColors::neonGreen(), 24));
    tile->setIconSize(QSize(24, 24));
    tile->setMinimumHeight(56);
    tile->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:6px 12px;border-radius:12px;"
                                       "border:1px solid %1;}")
                            .arg(AppColors::surfaceBorder().name()));
    const QString address = row.value(3);
    connect(tile, &QPushButton::clicked, this, [this, address] {
        haptics::selectionClick();
        // The sheet closes before the order screen is pushed, so it does not stay open over the
        // new screen.
        closeRoute(this);
        if (Navigator *navigator = rootNavigator()) navigator->push(address);
    });
    // A ready order stands out: its tile breathes gently (every tile keeps the glow's room, so
    // they line up).
    auto *halo = new PulseHalo(tile, 3, 12);
    halo->setColor(AppColors::neonGreen());
    halo->setPulse(kind == NotificationKind::ready ? kReadyTilePulseHalfPeriodMs : 0);
    return halo;
}

void NotificationsSheet::refresh() {
    const auto &list = watcher_->watch(waiterNotificationsProvider);
    count_->setText(list.empty() ? QString() : QStringLiteral("%1").arg(list.size()));
    count_->setVisible(!list.empty());
    // An empty list swaps the scroll area for the "All clear" message; the two are never shown
    // together.
    allClear_->setVisible(list.empty());
    scroll_->setVisible(!list.empty());
    // Taken once for the whole pass, so the ages of all tiles are measured from the same moment.
    const DateTime now = DateTime::now();
    std::optional<NotificationKind> section;
    std::vector<std::pair<QString, QStringList>> rows;
    QStringList tiles;
    for (const WaiterNotification &n : list) {
        // A heading goes in wherever the kind differs from the item before. The list therefore has
        // to arrive grouped by kind: a kind that came back further down would add a second heading
        // under the same key.
        if (!section || *section != n.kind) {
            section = n.kind;
            rows.push_back({QStringLiteral("section.%1").arg(int(n.kind)),
                            {QStringLiteral("section"), notificationSection(n.kind)}});
        }
        // The time tells apart two notifications of one kind for the same seat. The age text is
        // left out of the key, so a tile that merely got older keeps its widget and has its text
        // replaced.
        const QString key = QStringLiteral("tile.%1.%2.%3.%4")
                                .arg(int(n.kind))
                                .arg(n.tableNumber)
                                .arg(n.seatNumber)
                                .arg(n.time.microsecondsSinceEpoch());
        rows.push_back({key,
                        {QStringLiteral("tile"),
                         QStringLiteral("Table %1 · Seat %2\n%3").arg(n.tableNumber).arg(n.seatNumber).arg(notificationLine(n, now)),
                         QString::number(int(n.kind)), orderScreenAddress(n.tableNumber, n.seatNumber)}});
        tiles << key;
    }
    // Headings and tiles go through one sync, so that they share one order in the column.
    rows_->sync(rows);
    // Object names follow the position among the tiles, headings not counted, so they are given
    // out again after every sync: when the first tile goes, the second becomes
    // notifications.tile.0.
    for (int i = 0; i < tiles.size(); ++i)
        if (QPushButton *tile = tileButton(rows_->row(tiles[i])))
            tile->setObjectName(QStringLiteral("notifications.tile.%1").arg(i));
}

}  // namespace features::waiter_tablet
