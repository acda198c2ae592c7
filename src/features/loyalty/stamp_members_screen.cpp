/*
 * Shows the loyalty members with their counts, a search field, segment chips and a WhatsApp button
 * on each row. The constructor builds the fixed widgets once; after that load() fetches the
 * details, refresh() reacts to settings and cards, and showList() fills in the numbers, chips and
 * rows. Typing and choosing a chip go straight to showList(), which reuses the merged list held in
 * `merge_` and only filters it anew. `loads_` numbers the fetches so that a late answer from an
 * earlier one is dropped, and `loading_flag_` keeps the list hidden until the first details
 * arrive.
 */
#include "features/loyalty/stamp_members_screen.h"

#include "core/region/current/current_region.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bold_label.h"
#include "core/widgets/chips.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/text_style.h"
#include "core/widgets/toned_label.h"
#include "core/widgets/widget_task.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/loyalty/loyalty_settings_model.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_link.h"
#include "models/settings_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace features::loyalty {

namespace {

// Returns the card and hands its number label back through `number`, so that showList() can set
// the figure later. The cast relies on AppCard's layout being a QVBoxLayout.
QWidget *statCard(QLabel **number, const QString &caption) {
    auto *card = new AppCard;
    auto *inner = static_cast<QVBoxLayout *>(card->layout());
    *number = tonedLabel(QStringLiteral("0"), AppTypography::headingMedium());
    inner->addWidget(*number);
    inner->addWidget(tonedLabel(caption.toUpper(), AppTypography::bodySmall(), QStringLiteral("muted")));
    return card;
}

QString businessNow() { return activeBusinessNow().value_or(QString()); }

}  // namespace

StampMembersScreen::StampMembersScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(QStringLiteral("members"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The title starts empty because it depends on the scheme; refresh() sets it.
    bar_ = new PageBar(QString(), QStringLiteral("members"));
    outer->addWidget(bar_);

    // The notice and the pull area below share the rest of the page, and refresh() shows exactly
    // one of them at a time.
    offNotice_ = new QWidget;
    auto *off = new QVBoxLayout(offNotice_);
    off->setContentsMargins(24, 48, 24, 24);
    auto *icon = new IconButton(Icon::loyalty, QString());
    // The icon serves as a picture here, so it is disabled and cannot be pressed.
    icon->setEnabled(false);
    off->addWidget(icon, 0, Qt::AlignHCenter);
    offTitle_ = tonedLabel(QString(), AppTypography::headingSmall());
    setBold(offTitle_);
    offTitle_->setAlignment(Qt::AlignHCenter);
    offText_ = tonedLabel(QString(), AppTypography::bodyMedium(), QStringLiteral("muted"));
    offText_->setAlignment(Qt::AlignHCenter);
    offText_->setWordWrap(true);
    off->addWidget(offTitle_);
    off->addWidget(offText_);
    off->addStretch(1);
    outer->addWidget(offNotice_, 1);

    auto *scroll = new ScrollPage;
    // showList() hides and shows the direct children of this widget while loading, so anything
    // added to the column takes part in that too.
    body_ = scroll->columnWidget();
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    loading_ = tonedLabel(QStringLiteral("Loading…"), AppTypography::bodyMedium(), QStringLiteral("muted"));
    loading_->setAlignment(Qt::AlignHCenter);
    column->addWidget(loading_);
    auto *stats = new QHBoxLayout;
    stats->addWidget(statCard(&membersCount_, QStringLiteral("members")), 1);
    stats->addWidget(statCard(&fullCount_, QStringLiteral("cards full")), 1);
    column->addLayout(stats);
    search_ = new AppTextField(QString(), QStringLiteral("Search name or mobile"));
    search_->setObjectName(QStringLiteral("members.search"));
    search_->setPrefixIcon(Icon::icon(Icon::search, AppColors::textMuted()));
    connect(search_, &AppTextField::textChanged, this, [this] { showList(); });
    column->addWidget(search_);
    segments_ = new ChipRow;
    segments_->setObjectName(QStringLiteral("members.segments"));
    connect(segments_, &ChipRow::selected, this, [this](int index) {
        // The chip's index is cast straight to the enum, so the chips must stay in the order all,
        // full, no details.
        segment_ = static_cast<MemberSegment>(index);
        showList();
    });
    column->addWidget(segments_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(8);
    emptyTitle_ = tonedLabel(QString(), AppTypography::bodyLarge());
    setBold(emptyTitle_);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    rows_->addWidget(emptyTitle_);
    emptyText_ = tonedLabel(QString(), AppTypography::bodySmall(), QStringLiteral("muted"));
    emptyText_->setWordWrap(true);
    emptyText_->setAlignment(Qt::AlignHCenter);
    rows_->addWidget(emptyText_);
    // A card per member, kept while a search or a segment narrows and widens the list.
    memberRows_ = std::make_unique<widgets::KeyedRows<QString, ShownMember>>(
        rows_, [this](const ShownMember &shown) { return row(shown.first, shown.second); }, nullptr, 2);
    column->addLayout(rows_);
    column->addStretch(1);
    pull_ = new PullToRefresh(scroll);
    pull_->watch(scroll);
    // The callback holds a QPointer, which turns null if the screen is destroyed first. It starts
    // the load and finishes at once without awaiting it, so the pull gesture does not wait for the
    // details.
    pull_->setOnRefresh([self = QPointer<StampMembersScreen>(this)]() -> QCoro::Task<> {
        if (self) self->load();
        co_return;
    });
    outer->addWidget(pull_, 1);
    // With `details_` still null, load() raises the loading flag before the first rebuild. Both
    // calls come last because refresh() and showList() write to the widgets created above.
    load();
    watcher_->rebuild();
}

void StampMembersScreen::load() {
    // Every call takes the next number and the task keeps its own copy. If run 1 is still reading
    // when run 2 starts, `loads_` is 2 by the time run 1 answers, and its result is discarded.
    const int run = ++loads_;
    // The loading state is for the first fetch only; a later one leaves the current list on screen
    // until its answer replaces it.
    if (!details_) loading_flag_ = true;
    widgets::start(this, QStringLiteral("loyalty"), [this, run]() -> QCoro::Task<> {
        auto reading = watcher_->read(loyaltyCustomerRepositoryProvider).getAll();
        std::vector<LoyaltyCustomer> read = co_await widgets::bound(this, std::move(reading));
        if (run != loads_) co_return;  // a later load answers instead
        // Each load makes a new vector instead of editing the old one. MemberMerge compares
        // addresses, so the new object is what tells it to merge again.
        details_ = std::make_shared<const std::vector<LoyaltyCustomer>>(std::move(read));
        loading_flag_ = false;
        refresh();
    });
}

void StampMembersScreen::refresh() {
    const std::shared_ptr<RestaurantSettings> stored = watcher_->watch(settingsProvider);
    // Settings that have not arrived yet are replaced by default ones, so the code below needs no
    // null checks.
    const RestaurantSettings settings = stored ? *stored : RestaurantSettings{};
    // The value is not used here. Watching it ties this widget to card changes, and showList()
    // then reads the cards itself.
    watcher_->watch(loyaltyCardsProvider);
    const bool points = isPointsScheme(settings);
    bar_->title()->setText(points ? QStringLiteral("Points Members") : QStringLiteral("Stamp Card Members"));

    // A business switch while open: the details of the other business are fetched.
    const QString business = businessNow();
    // The first pass only notes the business, since the constructor has already started a load for
    // it. Later a different value starts another one.
    if (!businessSeen_ || business_ != business) {
        const bool first = !businessSeen_;
        businessSeen_ = true;
        business_ = business;
        // The load is put off to the next turn of the event loop, so it does not begin in the
        // middle of this refresh. With `this` as context the timer's call is dropped if the screen
        // is gone by then.
        if (!first) QTimer::singleShot(0, this, [this] { load(); });
    }

    const bool on = loyaltyEnabled(settings);
    offNotice_->setVisible(!on);
    pull_->setVisible(on);
    // While the scheme is off only the notice is filled in, and the hidden list keeps its old
    // contents until the scheme is on again.
    if (!on) {
        const OffNotice notice = loyaltyOffNotice(points);
        offTitle_->setText(notice.title);
        offText_->setText(notice.text);
        return;
    }
    showList();
}

// Runs from refresh() and also from the search field and the chips, so it reads the providers and
// leaves the watching to refresh().
void StampMembersScreen::showList() {
    const std::shared_ptr<RestaurantSettings> stored = watcher_->read(settingsProvider);
    const RestaurantSettings settings = stored ? *stored : RestaurantSettings{};
    const CardMap &cards = watcher_->read(loyaltyCardsProvider);
    const int64_t cardSize = loyaltyCardSize(settings);
    loading_->setVisible(loading_flag_);
    // This makes every child visible again after loading, including the two empty-list labels if
    // they are direct children, so their own setVisible() calls must stay further down.
    for (QWidget *w : body_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != loading_) w->setVisible(!loading_flag_);
    if (loading_flag_) return;

    // The reference points into `merge_`. A keystroke changes none of these arguments, so it gets
    // the held list back and pays only for the filtering.
    const std::vector<Member> &merged =
        merge_.of(details_, cards, settings.loyaltyHeadStart, isPointsScheme(settings), cardSize, region::of(settings));
    const int ready = int(std::count_if(merged.begin(), merged.end(), [](const Member &m) { return m.isReady(); }));
    membersCount_->setText(QString::number(merged.size()));
    fullCount_->setText(QString::number(ready));
    fullCount_->setProperty("tone", ready >= 1 ? QStringLiteral("accent") : QString());
    // Changing a dynamic property does not restyle a widget by itself in Qt, so the label is
    // repolished for the new tone to show.
    repolish(fullCount_);

    const int withoutDetails = membersWithoutDetails(merged);
    // The "No details" chip exists only while somebody lacks details. When the last such member
    // gains them, the selection goes back to all, or it would point at a chip that is no longer
    // there.
    if (withoutDetails == 0 && segment_ == MemberSegment::noDetails) segment_ = MemberSegment::all;
    QStringList chips{QStringLiteral("All"), QStringLiteral("Card full")};
    if (withoutDetails > 0) chips.append(QStringLiteral("No details (%1)").arg(withoutDetails));
    // The chips are rebuilt only when a label differs, for example when "No details (2)" becomes
    // "No details (1)", so typing in the search field leaves them alone.
    bool same = segments_->count() == chips.size();
    for (int i = 0; same && i < chips.size(); ++i) same = segments_->chip(i)->label() == chips[i];
    if (!same) {
        // Signals are blocked so that removing and adding chips cannot call back into showList()
        // through `selected`. The loop counts on a deleted chip leaving count() at once.
        const QSignalBlocker quiet(segments_);
        while (segments_->count() > 0) delete segments_->chip(segments_->count() - 1);
        for (const QString &c : chips) segments_->addChip(c);
    }
    {
        // Blocked for the same reason: this selection mirrors `segment_` and is not a choice by
        // the user.
        const QSignalBlocker quiet(segments_);
        segments_->setSelectedIndex(static_cast<int>(segment_));
    }

    const std::vector<Member> shown = visibleMembers(merged, segment_, search_->text());
    // Tells an empty filter result from a list with no members, so that the advice below fits the
    // case.
    const bool any = !merged.empty();
    emptyTitle_->setText(any ? QStringLiteral("Nobody matches") : QStringLiteral("No members yet"));
    emptyText_->setText(any ? QStringLiteral("Try a different name or number.")
                            : QStringLiteral("They join by scanning the QR on their bill, or by giving their "
                                             "number at the counter."));
    emptyTitle_->setVisible(shown.empty());
    emptyText_->setVisible(shown.empty());
    std::vector<std::pair<QString, ShownMember>> rows;
    // The phone key identifies the row. The card size travels with the member because the row
    // prints it, as in "11 / 12", so a new size makes the row's value differ even if the member is
    // unchanged.
    for (const Member &m : shown) rows.push_back({m.key, {m, cardSize}});
    memberRows_->sync(rows);
}

// Builds one finished card from a member; nothing in it is updated afterwards. The key in the
// object names keeps them distinct between rows.
QWidget *StampMembersScreen::row(const Member &member, int64_t cardSize) {
    auto *card = new AppCard(nullptr, 12);
    card->setObjectName(QStringLiteral("members.row.") + member.key);
    auto *line = new QHBoxLayout;
    QLabel *badge = tonedLabel(memberBadge(member), AppTypography::bodyLarge());
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    const QColor tint = member.isReady() ? AppColors::veg() : AppColors::textMuted();
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px;").arg(tint.name()));
    line->addWidget(badge);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    QLabel *name = tonedLabel(member.displayName(), AppTypography::bodyLarge(), member.details ? QString() : QStringLiteral("muted"));
    name->setObjectName(QStringLiteral("members.name.") + member.key);
    nameLine->addWidget(name);
    if (member.isReady()) nameLine->addWidget(new Pill(QStringLiteral("CARD FULL")));
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    const std::shared_ptr<RestaurantSettings> stored = watcher_->read(settingsProvider);
    // The region decides how the number is written; without stored settings India's is used.
    const QString phoneLine = memberPhoneLine(member, stored ? region::of(*stored) : RegionConfig::india());
    texts->addWidget(tonedLabel(phoneLine, AppTypography::bodySmall(), QStringLiteral("secondary")));
    const QString info = memberInfoLine(member);
    if (!info.isEmpty()) texts->addWidget(tonedLabel(info, AppTypography::bodySmall(), QStringLiteral("muted")));
    line->addLayout(texts, 1);

    auto *right = new QVBoxLayout;
    QLabel *count = tonedLabel(QStringLiteral("%1 / %2").arg(member.count).arg(cardSize), AppTypography::bodyLarge(),
                          member.isReady() ? QStringLiteral("accent") : QString());
    setBold(count);
    count->setAlignment(Qt::AlignRight);
    right->addWidget(count);
    const QString key = member.key;
    // The member is captured by value because the button outlives the reference passed to row().
    // Settings and menu are read at the click, so the message uses the scheme, reward and
    // restaurant name of that moment, while the count is the one shown on this row.
    auto *whatsapp = new IconButton(Icon::chat, QStringLiteral("Send on WhatsApp"), [this, member] {
        const std::shared_ptr<RestaurantSettings> stored = watcher_->read(settingsProvider);
        const RestaurantSettings settings = stored ? *stored : RestaurantSettings{};
        const RegionConfig &region = region::of(settings);
        const QString money = region.money(settings.loyaltyRewardValue);
        const QString text =
            memberMessage(member, settings, watcher_->read(menu::menuItemsProvider), money);
        // The text is complete before the task starts, since `settings` is local to the click and
        // gone once the handler returns.
        widgets::start(this, QStringLiteral("loyalty"),
                       [this, key = member.key, text, region = &region]() -> QCoro::Task<> {
                           co_await whatsapp::openWhatsApp(this, key, text, region);
                       });
    });
    whatsapp->setObjectName(QStringLiteral("members.whatsapp.") + key);
    right->addWidget(whatsapp, 0, Qt::AlignRight);
    line->addLayout(right);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(line);
    return card;
}

// Ties the route to this page; a new screen is made on each call of the builder, and the location
// is ignored because the page takes nothing from it.
void registerMembersPage() {
    registerScreen(
        QStringLiteral("/settings/loyalty-members"),
        [](const Location &, state::ProviderContainer &container) { return new StampMembersScreen(container); });
}

}  // namespace features::loyalty
