/*
 * Builds the add-on picker and turns its answer into a list of add-ons. The constructor lays out
 * one row per entry of addOnRows, and each tick box keeps ticked_ in step as it is toggled.
 * Confirm closes the route with the ticked ids, while Cancel closes it without a value. choose()
 * opens the dialog, waits for that answer and maps the ids back to the item's add-ons.
 */
#include "features/cashier/screen/add_ons_picker_dialog.h"

#include "core/region/region_config.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/row_check_box.h"
#include "core/widgets/text_style.h"
#include "features/cashier/order/current_order.h"
#include "features/cashier/screen/object_names.h"
#include "features/cashier/screen/picker_header.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::cashier {

namespace {
constexpr int kContentWidth = 320;
}

AddOnsPickerDialog::AddOnsPickerDialog(const MenuItem &item, const QString &emoji, const CurrentOrder &cart,
                                       bool fastAdd, const RegionConfig &region)
    : DialogRoute(QString(), true) {
    setObjectName(names::kAddOnsPicker);
    setMaxWidth(kContentWidth + 48);
    titleLabel()->hide();
    body()->addWidget(pickerHeader(emoji, item.name, QStringLiteral("Add extras (optional)"), kContentWidth));

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const std::vector<AddOnRow> rows = addOnRows(item, cart, region);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AddOnRow &r = rows[i];
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(4, 6, 4, 6);
        auto *box = new RowCheckBox(r.name);
        box->setObjectName(names::kAddOnRow + QString::number(i));
        box->setFont(AppTypography::bodyMedium().font());
        // Copied because r refers into rows, which ends with the constructor, while the toggle
        // handler runs later.
        const QString id = r.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                ticked_.insert(id);
            else
                ticked_.remove(id);
        });
        row->addWidget(box, 1);
        QLabel *price = styledLabel(r.priceText, AppTypography::priceSmall());
        price->setProperty("tone", r.free ? QStringLiteral("muted") : QStringLiteral("accent"));
        row->addWidget(price);
        column->addWidget(line);
    }
    column->addStretch(1);
    // Grows by 40 px a row plus 8 and stops at 360: three rows give 128, eight give 328, and nine
    // would give 368, so they get 360.
    body()->addWidget(pickerList(list, kContentWidth, std::min<int>(int(rows.size()) * 40 + 8, 360)));

    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kAddOnsCancel);
    AppButton *confirm = AppButton::primary(addOnsConfirmText(fastAdd), [this] {
        // With nothing ticked this is an empty list in a valid QVariant, which choose() can tell
        // from Cancel's missing value.
        close(QVariant::fromValue(QStringList(ticked_.begin(), ticked_.end())));
    });
    confirm->setObjectName(names::kAddOnsConfirm);
    body()->addLayout(actionRow({cancel, confirm}));
}

AddOnsPickerDialog *AddOnsPickerDialog::open(QWidget *from, const MenuItem &item, const QString &emoji,
                                             const CurrentOrder &cart, bool fastAdd, const RegionConfig &region) {
    auto *dialog = new AddOnsPickerDialog(item, emoji, cart, fastAdd, region);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

// Item, emoji and cart are taken by value because the coroutine outlives the caller's arguments
// once it waits. The region must not be null; it is used only to open the dialog, before the wait.
QCoro::Task<std::optional<std::vector<AddOn>>> AddOnsPickerDialog::choose(QWidget *from, MenuItem item, QString emoji,
                                                                          CurrentOrder cart, bool fastAdd,
                                                                          const RegionConfig *region) {
    AddOnsPickerDialog *dialog = open(from, item, emoji, cart, fastAdd, *region);
    RouteResult answer = dialog->result();
    const QVariant picked = co_await answer;
    // nullopt means the pick was called off, so an engaged but empty vector still means "go on
    // without extras".
    if (!picked.isValid()) co_return std::nullopt;
    const QStringList ids = picked.toStringList();
    co_return chosenAddOns(item, QSet<QString>(ids.begin(), ids.end()));
}

}  // namespace features::cashier
