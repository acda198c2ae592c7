/*
 * Builds the list of an item's variations priced for the given cart and turns a tap into the
 * chosen row. The constructor computes the rows once and each card closes the dialog with its
 * index into them. choose opens the dialog, waits for that index and maps it back to a row, so
 * both sides must use the same list in the same order.
 */
#include "features/cashier/screen/variation_picker_dialog.h"

#include "core/region/region_config.h"
#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/cashier/order/current_order.h"
#include "features/cashier/screen/object_names.h"
#include "features/cashier/screen/picker_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::cashier {

namespace {
constexpr int kContentWidth = 320;
}

VariationPickerDialog::VariationPickerDialog(const MenuItem &item, const QString &emoji, const CurrentOrder &cart,
                                             const RegionConfig &region)
    : DialogRoute(QString(), true), rows_(variationRows(item, cart)) {
    setObjectName(names::kVariationPicker);
    setMaxWidth(kContentWidth + 48);
    // The route's own title is hidden because the picker header below carries the item's name.
    titleLabel()->hide();
    body()->addWidget(pickerHeader(emoji, item.name, QStringLiteral("Choose variation"), kContentWidth));

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto *card = new AppCard(nullptr, 12);
        card->setObjectName(names::kVariationRow + QString::number(i));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        static_cast<QBoxLayout *>(card->layout())->addLayout(row);
        row->addWidget(Icon::label(Icon::tune, AppColors::neonGreen(), 20));
        TextStyle bold = AppTypography::bodyLarge();
        bold.weight = 700;
        row->addWidget(styledLabel(rows_[i].name, bold), 1);
        row->addWidget(styledLabel(region.money(rows_[i].price).trimmed(), AppTypography::priceSmall()));
        row->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), 22));
        // The index is captured by value, as the loop variable is gone by the time of the tap; it
        // travels as an int inside the QVariant.
        card->setOnTap([this, i] {
            haptics::lightImpact();
            close(QVariant::fromValue(int(i)));
        });
        column->addWidget(card);
    }
    // The list gets 56 px a row up to 360: four rows ask for 224, while seven would need 392 and
    // are held at 360.
    body()->addWidget(pickerList(list, kContentWidth, std::min<int>(int(rows_.size()) * 56, 360)));

    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kVariationCancel);
    body()->addLayout(actionRow({cancel}));
}

VariationPickerDialog *VariationPickerDialog::open(QWidget *from, const MenuItem &item, const QString &emoji,
                                                   const CurrentOrder &cart, const RegionConfig &region) {
    auto *dialog = new VariationPickerDialog(item, emoji, cart, region);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

// The item, emoji and cart are taken by value so that the coroutine holds its own copies. `region`
// must not be null; it is read while the dialog is built, before the first wait.
QCoro::Task<std::optional<VariationRow>> VariationPickerDialog::choose(QWidget *from, MenuItem item, QString emoji,
                                                                       CurrentOrder cart, const RegionConfig *region) {
    VariationPickerDialog *dialog = open(from, item, emoji, cart, *region);
    // Copied before waiting, so the answer can be looked up without touching the dialog after it
    // has closed.
    const std::vector<VariationRow> rows = dialog->rows_;
    RouteResult answer = dialog->result();
    const QVariant picked = co_await answer;
    if (!picked.isValid()) co_return std::nullopt;
    const int index = picked.toInt();
    // With three rows just 0 to 2 pass; any other number counts as no choice.
    if (index < 0 || index >= int(rows.size())) co_return std::nullopt;
    co_return rows[std::size_t(index)];
}

}  // namespace features::cashier
