/*
 * Lists an item's sizes with their prices and puts the tapped one in the cart.
 * showWaiterVariationPicker() reads the order type once and hands it to the sheet, whose
 * constructor works out each price and stores it in that row's click handler. The price shown is
 * therefore the price passed to the cart, even if the order type changes while the sheet is open.
 */
#include "features/waiter_tablet/menu/variation_picker.h"

#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/text_style.h"
#include "features/settings/region_provider.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "models/menu_pricing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::waiter_tablet {

// The item is copied, so later menu changes do not reach an open sheet. The container is kept by
// reference and used on each tap, so it must outlive the sheet.
VariationPickerSheet::VariationPickerSheet(const MenuItem &item, bool parcel, state::ProviderContainer &container)
    : item_(item), parcel_(parcel), container_(container) {
    setObjectName(names::kVariationPicker);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(6);
    QLabel *title = styledLabel(item_.name, AppTypography::headingSmall(), this);
    // Plain text keeps a name containing markup from being rendered as rich text; the size names
    // get the same treatment.
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    QLabel *sub = styledLabel(QStringLiteral("Choose a size"), AppTypography::bodySmall(), this);
    sub->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(sub);
    auto *rows = new QWidget;
    auto *list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 6, 0, 0);
    list->setSpacing(8);
    const RegionConfig &region = *container_.read(regionProvider);
    for (int i = 0; i < int(item_.variations.size()); ++i) {
        const MenuVariation &variation = item_.variations[std::size_t(i)];
        // The size is looked up by its name, and the same name goes to the cart, so the name is
        // what identifies a size here.
        const double price = resolvePrice(item_, parcel_, variation.name);
        auto *row = new QPushButton(rows);
        row->setObjectName(names::variationRow(i));
        row->setMinimumHeight(52);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:12px;}")
                               .arg(AppColors::surface().name(), AppColors::surfaceBorder().name()));
        auto *inner = new QHBoxLayout(row);
        inner->setContentsMargins(16, 6, 16, 6);
        QLabel *name = styledLabel(variation.name, AppTypography::bodyLarge(), row);
        name->setTextFormat(Qt::PlainText);
        // Mouse events pass through both labels to the button beneath, so tapping the name or the
        // amount counts as tapping the row.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        QLabel *amount = styledLabel(region.money(price), AppTypography::priceSmall(), row);
        amount->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(name, 1);
        inner->addWidget(amount);
        const QString size = variation.name;
        // Size and price are captured by value because the handler runs long after this loop has
        // ended.
        connect(row, &QPushButton::clicked, this, [this, size, price] {
            haptics::lightImpact();
            container_.notifier(cartProvider).add(item_, price, size);
            // Closing comes last, since the handler still needs item_ and container_ for the cart.
            // A sheet with no route around it adds the item and stays as it is.
            if (Route *route = Route::of(this)) route->close();
        });
        list->addWidget(row);
    }
    // Takes up the spare height when there are few sizes, so the rows stay at the top.
    list->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
}

void showWaiterVariationPicker(QWidget *from, state::ProviderContainer &container, const MenuItem &item) {
    const bool parcel = container.read(orderContextProvider).orderType == OrderType::parcel;
    SheetOptions options;
    options.heightShare = 0.5;
    openBottomSheet(from, new VariationPickerSheet(item, parcel, container), options);
}

}  // namespace features::waiter_tablet
