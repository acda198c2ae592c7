/*
 * Builds the waiter's menu tab and keeps it in step with shared provider state. Taps do not alter
 * the widgets directly: the handlers write the order type or the chosen category to a provider,
 * and refresh(), the watcher's callback, reads the providers back and restyles the toggle, chips
 * and body. Choosing PARCEL may also open a dialog whose answer goes to the customer name
 * provider. The widgets must exist before the first refresh, so the constructor builds them first
 * and starts the watcher last.
 */
#include "features/waiter_tablet/menu/order_menu_tab.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/chips.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/waiter_tablet/menu/menu_card_column.h"
#include "features/waiter_tablet/menu/parcel_customer_dialog.h"
#include "features/waiter_tablet/menu/waiter_menu.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/cart_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

QPushButton *typeHalf(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumHeight(46);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Paints one half of the toggle as chosen or idle. The style sheet text doubles as the record of
// the last state: `on` changes the text, so an equal text means the icon is right as well and both
// costly updates are skipped. A button must therefore keep the same icon argument from call to
// call, since a changed icon alone would not get past the comparison.
void styleHalf(QPushButton *button, Icon::Name icon, bool on, const QColor &colour) {
    const QString css = on ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:12px;"
                                            "font-weight:700;font-size:14px;}")
                                 .arg(colour.name())
                           : QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:12px;"
                                            "font-weight:700;font-size:14px;}")
                                 .arg(AppColors::textSecondary().name());
    if (button->styleSheet() == css) return;
    button->setStyleSheet(css);
    button->setIcon(Icon::icon(icon, on ? AppColors::background() : AppColors::textSecondary(), 20));
}

}  // namespace

OrderMenuTab::OrderMenuTab(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kOrderMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);

    auto *toggle = new QFrame(this);
    toggle->setObjectName(QStringLiteral("orderMenu.typeToggle"));
    // The dot in the object name is escaped in the selector, because a style sheet would otherwise
    // read ".typeToggle" as a class. Selecting by name also keeps the background off other frames
    // inside the toggle.
    toggle->setStyleSheet(QStringLiteral("QFrame#orderMenu\\.typeToggle{background:%1;border-radius:14px;}")
                              .arg(AppColors::surfaceLight().name()));
    auto *halves = new QHBoxLayout(toggle);
    halves->setContentsMargins(4, 4, 4, 4);
    dining_ = typeHalf(QStringLiteral("DINING"), names::kOrderMenuDining, toggle);
    parcel_ = typeHalf(QStringLiteral("PARCEL"), names::kOrderMenuParcel, toggle);
    halves->addWidget(dining_, 1);
    halves->addWidget(parcel_, 1);
    auto *toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(16, 0, 16, 0);
    toggleRow->addWidget(toggle);
    layout->addLayout(toggleRow);

    categories_ = new ChipRow(this);
    categories_->setObjectName(names::kOrderMenuCategories);
    auto *chipsRow = new QHBoxLayout;
    chipsRow->setContentsMargins(16, 0, 16, 0);
    chipsRow->addWidget(categories_);
    layout->addLayout(chipsRow);

    body_ = new QStackedWidget(this);
    column_ = new MenuCardColumn(container, body_);
    // The order of the two addWidget calls on body_ matters: refresh() picks the pages by number,
    // 0 for the column and 1 for the empty message.
    body_->addWidget(column_);
    auto *empty = new QWidget(body_);
    empty->setObjectName(names::kOrderMenuEmpty);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    emptyIcon_ = Icon::label(Icon::restaurantMenu, AppColors::textMuted(), 48, empty);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyText_ = styledLabel(QString(), AppTypography::bodyLarge(), empty);
    emptyText_->setAlignment(Qt::AlignCenter);
    // The icon label has a fixed size, so the layout itself has to centre it.
    emptyLayout->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addStretch(2);
    body_->addWidget(empty);
    layout->addWidget(body_, 1);

    // Created after every widget that refresh() touches. The rebuild at the end of the constructor
    // comes after the assignment to watcher_, which refresh() itself uses.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    connect(dining_, &QPushButton::clicked, this, [this] {
        haptics::selectionClick();
        watcher_->notifier(orderContextProvider).update([](OrderContext c) {
            c.orderType = OrderType::dining;
            return c;
        });
    });
    connect(parcel_, &QPushButton::clicked, this, [this] { chooseParcel(); });
    connect(categories_, &ChipRow::selected, this, [this](int index) {
        // A chip's position is turned back into a category id through categoryIds_, so that list
        // must stay in chip order. The check drops a -1 or a position past the end.
        if (index < 0 || index >= categoryIds_.size()) return;
        haptics::selectionClick();
        watcher_->notifier(waiterSelectedCategoryProvider).setState(categoryIds_.at(index));
    });
    watcher_->rebuild();
}

void OrderMenuTab::chooseParcel() {
    haptics::selectionClick();
    // The order type changes before the name is asked for, so dismissing the dialog still leaves
    // the order a parcel.
    watcher_->notifier(orderContextProvider).update([](OrderContext c) {
        c.orderType = OrderType::parcel;
        return c;
    });
    // Tests whether a name has been set, not whether it has text. An empty name left by SKIP
    // counts as an answer, so tapping PARCEL again does not ask again while that value stands.
    if (watcher_->read(parcelCustomerNameProvider)) return;
    widgets::start(this, QStringLiteral("Waiter"), [this]() -> QCoro::Task<> {
        auto asking = ParcelCustomerDialog::show(this);
        const std::optional<QString> name = co_await widgets::bound(this, std::move(asking));
        // A dismissed dialog gives no value and is stored as an empty name, just like SKIP, which
        // keeps the check above from asking again.
        watcher_->notifier(parcelCustomerNameProvider).setState(name.value_or(QString()));
    });
}

// Brings the whole tab up to date from the providers. Each step can be repeated with unchanged
// state: the halves compare their style, the chips compare their lists, and the selection is set
// with signals blocked.
void OrderMenuTab::refresh() {
    const OrderContext &context = watcher_->watch(orderContextProvider);
    styleHalf(dining_, Icon::restaurant, context.orderType == OrderType::dining, AppColors::neonGreen());
    styleHalf(parcel_, Icon::takeoutDining, context.orderType == OrderType::parcel, AppColors::orange());

    const menu::Categories &categories = watcher_->watch(waiterCategoriesProvider);
    const QString &selected = watcher_->watch(waiterSelectedCategoryProvider);
    // ids and labels run in parallel, with the "All" entry at position 0, so the first real
    // category sits at position 1.
    QStringList ids{kAllCategories};
    QStringList labels{QStringLiteral("All")};
    for (const Category &category : categories) {
        ids.push_back(category.id);
        labels.push_back(category.emoji + QLatin1Char(' ') + category.name);
    }
    // One comparison covers both lists. Each pair has equal lengths, so two categories give 3 ids
    // followed by 3 labels, and a changed name, emoji, id or order makes the joined lists differ.
    if (ids + labels != categoryIds_ + categoryLabels_) {
        categoryIds_ = ids;
        categoryLabels_ = labels;
        // The chips there are take the new names in place (a focused chip keeps its focus); only a
        // longer or shorter list adds or drops chips at the end.
        while (categories_->count() > labels.size()) delete categories_->chip(categories_->count() - 1);
        for (int i = 0; i < labels.size(); ++i) {
            Chip *chip = i < categories_->count() ? categories_->chip(i) : categories_->addChip(labels.at(i));
            chip->setLabel(labels.at(i));
            // A reused chip may now stand for another category, so its object name has to follow
            // the new id along with its label.
            chip->setObjectName(QStringLiteral("orderMenu.category.%1").arg(ids.at(i)));
        }
    }
    // A selected id that is not in the list gives -1, and the chip row's selection is then left
    // alone.
    if (const int index = int(categoryIds_.indexOf(selected)); index >= 0) {
        // Without the blocker, selecting a chip from code could emit selected and run the tap
        // handler, with its haptic click and a provider write in the middle of a refresh.
        const QSignalBlocker block(categories_);
        categories_->setSelectedIndex(index);
    }

    const menu::MenuItems &items = watcher_->watch(waiterFilteredMenuProvider);
    if (items.empty()) {
        // The search text decides only the wording and the icon here; blanks alone do not count as
        // searching, matching the trimming in waiterFilteredMenu.
        const bool searching = !watcher_->watch(waiterMenuSearchProvider).trimmed().isEmpty();
        emptyIcon_->setText(Icon::glyph(searching ? Icon::searchOff : Icon::restaurantMenu));
        emptyText_->setText(searching ? QStringLiteral("No matching items") : QStringLiteral("No items in this category"));
        body_->setCurrentIndex(1);
    } else {
        // The value is not needed here, but watching it in both branches makes the tab depend on
        // the same providers whether or not the list is empty.
        watcher_->watch(waiterMenuSearchProvider);
        body_->setCurrentIndex(0);
    }
    // Runs for an empty list too, so the hidden column does not hold on to the previous items.
    column_->setItems(items);
}

}  // namespace features::waiter_tablet
