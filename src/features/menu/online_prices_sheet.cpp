/*
 * Draws the sheet for a form's partner channel prices and writes each edit straight into the
 * ItemFormState it shares with the form. One channel is shown at a time, and redraw() builds the
 * whole content anew from the form and that channel. Choosing a channel, splitting a price or
 * filling blanks changes the state first and then queues a redraw, while typing updates just the
 * line under its own field. The state therefore has to hold a change before redraw() runs, or the
 * rebuilt fields show the old values. show() puts the sheet into a bottom sheet and waits for it
 * to close.
 */
#include "features/menu/online_prices_sheet.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "features/menu/channel_prices.h"
#include "features/menu/currency_prefix.h"
#include "features/menu/object_names.h"
#include "features/menu/sheet_column.h"
#include "models/order_status.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace features::menu {

namespace {

// Makes a wrapping label. The optional tone is stored as a dynamic property, and without one the
// property stays unset.
QLabel *line(const QString &text, const TextStyle &style, QWidget *parent, const char *tone = nullptr) {
    QLabel *label = styledLabel(text, style, parent);
    label->setWordWrap(true);
    if (tone) label->setProperty("tone", QString::fromLatin1(tone));
    return label;
}

// Tells whether the channel has a price of its own. With a counter price of 120, a value of 150
// gives "counter" and the formatted 120, while 0 gives "same as counter" and the same amount, so a
// typed 0 reads like a blank field.
QString counterLine(double value, double fallback) {
    return value > 0 ? QStringLiteral("counter %1").arg(PriceText::format(fallback))
                     : QStringLiteral("same as counter — %1").arg(PriceText::format(fallback));
}

}  // namespace

// Region is kept as a reference and must outlive the sheet. The form is shared, so it stays alive
// as long as the sheet holds it.
OnlinePricesSheet::OnlinePricesSheet(std::shared_ptr<ItemFormState> form, const RegionConfig &region, QWidget *parent)
    : QWidget(parent), form_(std::move(form)), region_(region) {
    setObjectName(names::onlinePrices);
    // Starts on the first partner channel; value(0) gives an empty string instead of failing when
    // the list is empty.
    channel_ = form_->partnerChannels.value(0);
    body_ = sheetColumn(this);
    body_->setSpacing(10);
    redraw();
}

// Rebuilds the content from the form, keeping nothing in the old widgets: typed prices are already
// in the form by then.
void OnlinePricesSheet::redraw() {
    QWidget *content = body_->parentWidget();
    while (QLayoutItem *item = body_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden at once; otherwise it
            // could still be painted among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting it frees the item or the
        // closing stretch, not the widget it pointed to.
        delete item;
    }
    const QStringList &channels = form_->partnerChannels;
    const QString label = OrderChannel::label(channel_);

    auto *title = new QWidget(content);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(Icon::label(Icon::storefront, AppColors::neonGreen(), 22, title));
    titleRow->addWidget(line(onlinePricesTitle(channels), AppTypography::headingSmall(), title), 1);
    auto *close = new IconButton(
        Icon::close, QStringLiteral("Close"), [this] { closeRouteOf(this); }, title);
    close->setObjectName(names::onlinePricesClose);
    titleRow->addWidget(close);
    body_->addWidget(title);
    body_->addWidget(
        line(QStringLiteral("Blank = your counter price. Partners take a commission, so these are usually higher."),
             AppTypography::bodySmall(), content, "secondary"));

    // A single channel leaves nothing to choose, so the chips need at least two.
    if (channels.size() >= 2) {
        auto *chips = new ChipRow(content);
        for (const QString &c : channels) {
            Chip *chip = chips->addChip(OrderChannel::label(c));
            chip->setObjectName(QStringLiteral("onlinePrices.channel.%1").arg(c));
            if (c == channel_) chip->setChecked(true);
        }
        // Connected after the chips are added and checked, so marking the current channel above
        // cannot set off a redraw. The index counts chips, which were added in the order of
        // partnerChannels, and the two orders have to stay the same.
        connect(chips, &ChipRow::selected, this, [this](int index) {
            channel_ = form_->partnerChannels.value(index);
            // The redraw takes away the chip row that is sending this signal, so it waits until
            // the handler has returned. With the sheet as context, the call is dropped if the
            // sheet is gone by then.
            QTimer::singleShot(0, this, [this] { redraw(); });
        });
        body_->addWidget(chips);
    }

    // The card is drawn only when onePriceForAllSizes answers a price, and after a split the
    // queued redraw asks again.
    if (const std::optional<double> one = onePriceForAllSizes(*form_, channel_)) {
        auto *warning = new AppCard(content, 12);
        warning->setObjectName(names::onlinePricesWarning);
        warning->setColors(AppColors::error(), AppColors::surface());
        // The cast is unchecked: it relies on AppCard having a QVBoxLayout as its layout.
        auto *column = static_cast<QVBoxLayout *>(warning->layout());
        column->addWidget(line(QStringLiteral("One price for ALL sizes: %1").arg(PriceText::format(*one)),
                               AppTypography::bodyLarge(), warning));
        column->addWidget(
            line(QStringLiteral("Every size bills this on %1 — Half and Full charge the same.").arg(label),
                 AppTypography::bodySmall(), warning, "secondary"));
        auto *split = AppButton::primary(
            QStringLiteral("Split into sizes"),
            [this] {
                // Changes the form first; the redraw is queued because it removes the card holding
                // the clicked button.
                splitIntoSizes(*form_, channel_);
                QTimer::singleShot(0, this, [this] { redraw(); });
            },
            warning);
        split->setObjectName(names::onlinePricesSplit);
        split->setColor(AppColors::error());
        column->addWidget(split, 0, Qt::AlignLeft);
        body_->addWidget(warning);
    }

    // The button's text comes from the channel's commission, and no text means no button.
    if (const std::optional<QString> fill = fillButtonText(form_->commissionFor(channel_))) {
        auto *button = AppButton::outlined(
            *fill,
            [this] {
                // Works on the form, not on the fields, so the redraw is what brings the filled
                // prices into view.
                fillEmpty(*form_, channel_);
                QTimer::singleShot(0, this, [this] { redraw(); });
            },
            content);
        button->setObjectName(names::onlinePricesFill);
        button->setButtonIcon(Icon::icon(Icon::autoFixHigh, AppColors::neonGreen(), 18));
        body_->addWidget(button, 0, Qt::AlignLeft);
    }

    const QString symbol = region_.currencySymbol;
    for (const OnlinePriceRow &row : onlinePriceRows(*form_, channel_)) {
        // A heading has a label but no price, so it skips the field and the row names below.
        if (row.kind == OnlinePriceRow::Kind::Heading) {
            body_->addWidget(line(row.label, AppTypography::label(), content, "secondary"));
            continue;
        }
        auto *rowWidget = new QWidget(content);
        rowWidget->setObjectName(QStringLiteral("onlinePrices.row.%1").arg(row.key));
        auto *rowLine = new QHBoxLayout(rowWidget);
        rowLine->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        QLabel *name = line(row.label, AppTypography::bodyMedium(), rowWidget);
        name->setWordWrap(false);
        texts->addWidget(name);
        const bool hasField = priceRowHasField(*form_, row);
        // A row's own reason comes first; a row without one that also has no field in the form
        // reads "unavailable". Either way it gets a muted line and no input.
        const std::optional<QString> blocked =
            row.blockedReason ? row.blockedReason
                              : (hasField ? std::nullopt : std::optional<QString>(QStringLiteral("unavailable")));
        if (blocked) {
            name->setProperty("tone", QStringLiteral("muted"));
            texts->addWidget(line(*blocked, AppTypography::bodySmall(), rowWidget, "muted"));
            rowLine->addLayout(texts, 1);
            body_->addWidget(rowWidget);
            continue;
        }
        QLabel *sub =
            line(counterLine(num0(priceRowText(*form_, row)), row.fallback), AppTypography::bodySmall(), rowWidget);
        sub->setObjectName(QStringLiteral("onlinePrices.counter.%1").arg(row.key));
        if (num0(priceRowText(*form_, row)) > 0) sub->setProperty("tone", QStringLiteral("accent"));
        texts->addWidget(sub);
        rowLine->addLayout(texts, 1);
        auto *field = new QLineEdit(priceRowText(*form_, row), rowWidget);
        field->setObjectName(QStringLiteral("onlinePrices.field.%1").arg(row.key));
        // The price that applies while the field is blank, shown as a hint and not stored as a
        // channel price.
        field->setPlaceholderText(moneyText(row.fallback));
        field->setValidator(new MoneyInputFormatter(field));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setFixedWidth(130);
        addCurrencyPrefix(field, symbol);
        // The row is captured by value because the loop's row ends with this pass while the field
        // lives on. The label belongs to the same row widget as the field, so both go together. No
        // redraw happens here, since it would replace the field being typed in.
        connect(field, &QLineEdit::textChanged, this, [this, row, sub](const QString &text) {
            setPriceRowText(*form_, row, text);
            sub->setText(counterLine(num0(text), row.fallback));
            sub->setProperty("tone", num0(text) > 0 ? QStringLiteral("accent") : QString());
        });
        rowLine->addWidget(field);
        body_->addWidget(rowWidget);
    }
    body_->addWidget(line(QStringLiteral("Saved when you save the item. This does NOT change what the partner shows "
                                         "customers — set that in their portal."),
                          AppTypography::bodySmall(), content, "secondary"));
    // Takes up the spare height so that the rows stay together at the top; redraw() removes it
    // again with the other items.
    body_->addStretch(1);
}

// The region pointer is dereferenced at once, so it must not be null, and what it points to must
// live as long as the sheet. The form's share moves on into the sheet.
QCoro::Task<> OnlinePricesSheet::show(QWidget *from, std::shared_ptr<ItemFormState> form, const RegionConfig *region) {
    auto *sheet = new OnlinePricesSheet(std::move(form), *region);
    auto shown = showBottomSheet(from, sheet, SheetOptions{0.85, true});
    co_await shown;
}

}  // namespace features::menu
