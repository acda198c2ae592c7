/*
 * Builds the sheet that adds or uses stock and carries its input to the store. The constructor
 * makes the fields once, and in add mode each edit of quantity or rate runs refreshPreview, which
 * recomputes the rows and updates them in place. save checks the input, lets qtySave turn the
 * texts into a plan or a refusal, and passes an accepted plan to the stock notifier. The busy flag
 * spans that last step and blocks a second save.
 */
#include "features/inventory/qty_sheet.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_log.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/object_names.h"
#include "features/inventory/widgets/stock_widgets.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::inventory {

namespace {

// A row of the preview: a label and an amount; the new average under a thin rule, in bold accent type.
class PreviewLine final : public QWidget {
    Q_OBJECT
public:
    // The two labels come from the member initialisers, which run before this body, so they can be
    // placed at once. The rule sits above the texts and is shown or hidden by fill.
    PreviewLine() {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        rule_ = dividerLine();
        column->addWidget(rule_);
        auto *line = new QHBoxLayout;
        line->addWidget(label_, 1);
        line->addWidget(amount_);
        column->addLayout(line);
    }
    // Sets the rule and both styles for either kind of row, so a line can be refilled from a total
    // to an ordinary row; the empty style sheet is what removes the bold accent look again.
    void fill(const PreviewRow &row) {
        label_->setText(row.label);
        amount_->setText(row.amount);
        rule_->setVisible(row.total);
        const QString look = row.total
                                 ? QStringLiteral("font-weight: 700; color: %1;").arg(AppColors::neonGreen().name())
                                 : QString();
        label_->setStyleSheet(look);
        amount_->setStyleSheet(look);
    }

private:
    QWidget *rule_;
    QLabel *label_ = styledLabel(QString(), AppTypography::bodySmall());
    QLabel *amount_ = styledLabel(QString(), AppTypography::bodySmall());
};

}  // namespace

// The sheet keeps its own copy of the item, so the stock shown and the average previewed are those
// from the moment it opened. The watcher's callback is empty because the sheet only reads
// providers and never rebuilds itself. The body must use item_, since the parameter has been moved
// from.
QtySheet::QtySheet(InventoryItem item, QtyMode mode, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [] {}, container)),
      item_(std::move(item)),
      mode_(mode) {
    setObjectName(names::qtySheet);
    const bool add = mode_ == QtyMode::add;
    const QColor colour = add ? AppColors::neonGreen() : useColour();
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(
        sheetTitle((add ? QStringLiteral("Add stock") : QStringLiteral("Use stock")) + QStringLiteral(" · ") + item_.name,
                   colour));
    QLabel *inStock = styledLabel(QStringLiteral("In stock: %1 %2").arg(qtyStr(item_.quantity), item_.unit),
                                  AppTypography::bodySmall());
    inStock->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(inStock);

    quantity_ = new AppTextField(QStringLiteral("Quantity (%1)").arg(item_.unit), QStringLiteral("e.g. 2"));
    quantity_->setObjectName(names::qtyQuantity);
    takeQuantity(quantity_, region);
    quantity_->setAutofocus(true);
    connect(quantity_, &AppTextField::textChanged, this, [this] { refreshPreview(); });
    column->addWidget(quantity_);

    if (add) {
        rate_ = new AppTextField(QStringLiteral("New stock rate (%1 per %2)").arg(plainSymbol(region), item_.unit),
                                 QStringLiteral("Rate you paid for this new stock"));
        rate_->setObjectName(names::qtyRate);
        rate_->setInputFilter(quantityFilter(rate_));
        widgets::limitToAmount(rate_, region);
        rate_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
        // The rate is filled in before textChanged is connected, so this does not run
        // refreshPreview while the preview is still unmade.
        rate_->setText(rateField(item_.costRate));
        connect(rate_, &AppTextField::textChanged, this, [this] { refreshPreview(); });
        column->addWidget(rate_);
        preview_ = new QWidget;
        preview_->setObjectName(names::qtyPreview);
        QColor tint = AppColors::neonGreen();
        tint.setAlphaF(0.10f);
        preview_->setAttribute(Qt::WA_StyledBackground);
        preview_->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                                    .arg(names::qtyPreview, tint.name(QColor::HexArgb)));
        auto *rows = new QVBoxLayout(preview_);
        rows->setContentsMargins(12, 10, 12, 10);
        // Rows are keyed by position. The first function makes a line for a new key and the second
        // refills an existing one, where the cast holds because the first makes nothing but
        // PreviewLine widgets.
        rows->setSpacing(4);
        // Each row is made once and its words set in place as the quantity and rate are typed.
        previewRows_ = std::make_unique<widgets::KeyedRows<int, PreviewRow>>(
            rows,
            [](const PreviewRow &row) {
                auto *line = new PreviewLine;
                line->fill(row);
                return line;
            },
            [](QWidget *line, const PreviewRow &row) { static_cast<PreviewLine *>(line)->fill(row); });
        column->addWidget(preview_);
    }

    note_ = new AppTextField(QStringLiteral("Note (optional)"),
                             add ? QStringLiteral("e.g. Bought from market") : QStringLiteral("e.g. Wastage / used in kitchen"));
    note_->setObjectName(names::qtyNote);
    column->addWidget(note_);

    saveButton_ = AppButton::primary(add ? QStringLiteral("Add stock") : QStringLiteral("Use stock"), [this] { save(); });
    saveButton_->setObjectName(names::qtySave);
    saveButton_->setColor(colour);
    saveButton_->setFillWidth();
    saveButton_->setMinimumHeight(52);
    column->addWidget(saveButton_);
    column->addStretch(1);
    // Brings the preview to its starting state: with no quantity typed there are no rows, so the
    // panel stays hidden. In use mode the call returns at once.
    refreshPreview();
}

void QtySheet::refreshPreview() {
    // rate_, preview_ and previewRows_ are made together in add mode, so this one check covers all
    // three before they are used below.
    if (!preview_) return;
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    const std::vector<PreviewRow> rows = averagePreview(item_, quantity_->text(), rate_->text(), region);
    preview_->setVisible(!rows.empty());
    std::vector<std::pair<int, PreviewRow>> keyed;
    // With stock on hand the keys are 0 for the current stock, 1 for the addition and 2 for the
    // new average; with none they are 0 and 1. An empty list takes every row away.
    for (std::size_t i = 0; i < rows.size(); ++i) keyed.emplace_back(int(i), rows[i]);
    previewRows_->sync(keyed);
}

void QtySheet::setBusy(bool busy) {
    // The flag is kept beside the button's loading look because save is public and can be called
    // without the button.
    busy_ = busy;
    saveButton_->setLoading(busy);
}

void QtySheet::save() {
    if (busy_) return;
    if (!widgets::formInputGood(this)) return;
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    // In use mode there is no rate field, so an empty text is passed, and qtySave does not read it
    // in that mode.
    const QtySave plan = qtySave(mode_, quantity_->text(), rate_ ? rate_->text() : QString(), note_->text(), region);
    // A missing quantity is the sign of a refusal. Returning here leaves the sheet open with its
    // texts, and it is also what makes the dereference of plan.quantity below valid.
    if (!plan.quantity) {
        showSnackBar(this, {plan.refusal});
        return;
    }
    // The plan is captured by value because save returns while the change may still be under way.
    // In the failure text the second "%1" is joined on after arg has run; placed inside the first
    // literal, it would be replaced by the item's id as well.
    storeFromSheet(
        this, [this](bool busy) { setBusy(busy); },
        [this, plan] {
            auto &notifier = watcher_->notifier(inventoryItemsProvider);
            return mode_ == QtyMode::add ? notifier.restock(item_, *plan.quantity, plan.rate, plan.note)
                                         : notifier.consume(item_, *plan.quantity, plan.note);
        },
        QStringLiteral("stock change of %1 failed: ").arg(item_.id) + QStringLiteral("%1"));
}

}  // namespace features::inventory

#include "qty_sheet.moc"
