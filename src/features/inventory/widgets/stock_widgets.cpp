/*
 * Builds the small widgets the stock pages share and runs their two asynchronous jobs, sharing a
 * PDF and saving from a sheet. Both jobs wait through widgets::bound and keep WidgetGone apart
 * from other failures: it is passed on as it is, while another exception is logged and told to the
 * user in a snack bar. A save also drives the sheet's busy state and closes its route at the end.
 */
#include "features/inventory/widgets/stock_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_log.h"

#include <QLabel>

namespace features::inventory {

IconButton *barIconButton(const QString &name, Icon::Name icon, const QString &tip, QWidget *parent) {
    auto *button = new IconButton(icon, tip, {}, parent);
    button->setObjectName(name);
    return button;
}

QLabel *categorySquare(const QString &category, int side, const QColor &colour) {
    auto *square = new QLabel;
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(side, side);
    // The glyph takes half the side, so a square of 44 gets an icon of 22.
    square->setFont(Icon::font(side / 2));
    QColor tint = colour;
    // Only the background is faint; the icon keeps the full colour. HexArgb below carries this
    // alpha into the style sheet, which a plain name() would drop.
    tint.setAlphaF(0.14f);
    square->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; %3 }")
                              .arg(tint.name(QColor::HexArgb), colour.name(), Icon::css(side / 2)));
    setCategoryIcon(square, category);
    return square;
}

void setCategoryIcon(QLabel *square, const QString &category) {
    square->setText(Icon::glyph(inventoryCategoryIcon(category)));
}

QLabel *sheetTitle(const QString &text, const QColor &colour) {
    QLabel *title = styledLabel(text, AppTypography::headingSmall());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    title->setWordWrap(true);
    return title;
}

InputFilter *quantityFilter(QWidget *parent) {
    return new QuantityInputFormatter(parent);
}

void takeQuantity(AppTextField *field, const RegionConfig &region) {
    field->setInputFilter(quantityFilter(field));
    widgets::limitToQuantity(field, region);
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
}

QColor useColour() {
    return AppColors::orange();
}

QCoro::Task<> sharePdfOn(QWidget *screen, QCoro::Task<> sharing, QString what) {
    try {
        auto bound = widgets::bound(screen, std::move(sharing));
        co_await bound;
    } catch (const widgets::WidgetGone &) {
        // Nothing is logged or shown here, since the snack bar below would need the very widget
        // that is gone.
        throw;
    } catch (const std::exception &e) {
        inventoryLog(what + QStringLiteral(" PDF failed: ") + utils::errorText(e));
        showSnackBar(screen, {QStringLiteral("Could not create PDF")});
    }
}

void storeFromSheet(QWidget *sheet, std::function<void(bool busy)> setBusy, std::function<QCoro::Task<>()> change,
                    QString failed) {
    setBusy(true);
    widgets::start(sheet, QStringLiteral("Inventory"), [sheet, setBusy, change, failed]() -> QCoro::Task<> {
        try {
            auto storing = widgets::bound(sheet, change());
            co_await storing;
        } catch (const widgets::WidgetGone &) {
            throw;
        } catch (const std::exception &e) {
            inventoryLog(failed.arg(utils::errorText(e)));
            // Busy is lifted only on this path, so the user can try again; a stored change closes
            // the sheet while it is still busy.
            setBusy(false);
            showSnackBar(sheet, {QStringLiteral("Save failed — check the list before retrying.")});
            co_return;
        }
        // A sheet that stands in no route is simply left as it is.
        if (Route *route = Route::of(sheet)) route->close();
    });
}

}  // namespace features::inventory
