/*
 * Shows the batch cooking totals in a scroll area whose widgets are nearly all built in the
 * constructor. After that setOrders is the one way in: it turns the orders into a KitchenSummary,
 * writes the three figures, chooses between the "all caught up" block and the dish panel, and
 * hands the dishes to KeyedRows, which calls dishRow for the rows it needs. Resizing touches only
 * the layout of the figures, never the data.
 */
#include "features/kitchen/widgets/kitchen_summary_view.h"

#include "core/theme/app_colors.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/widgets/kitchen_style.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace features::kitchen {

namespace {

// The rule selects by object name, so it styles the frame alone and its border does not appear on
// the labels inside. `name` must therefore equal the frame's objectName, as both callers arrange.
QString cardStyle(const QString &name, int radius) {
    return QStringLiteral("QFrame#%1{background:%2;border-radius:%3px;border:1px solid %4;}")
        .arg(name, kitchenCss(kitchenCard()))
        .arg(radius)
        .arg(kitchenTint(AppColors::kitchenText(), 0.06));
}

// `value` is an out parameter: it receives the figure's label, which the card owns and setOrders
// later writes to. The label starts at "0" until then.
QWidget *statCard(Icon::Name icon, QLabel **value, const QString &label, const QColor &colour, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("summaryStat"));
    card->setStyleSheet(cardStyle(QStringLiteral("summaryStat"), 14));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    auto *disc = new QLabel(Icon::glyph(icon), card);
    disc->setFont(Icon::font(22));
    disc->setFixedSize(44, 44);
    disc->setAlignment(Qt::AlignCenter);
    // The icon font is repeated in the style sheet beside setFont, as kitchenLabel does for text,
    // so a theme font cannot replace it and break the glyph.
    disc->setStyleSheet(QStringLiteral("QLabel{%1 background:%2;border-radius:10px;color:%3;}")
                            .arg(Icon::css(22), kitchenTint(colour, 0.16), kitchenCss(colour)));
    row->addWidget(disc);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    *value = kitchenLabel(QStringLiteral("0"), 26, true, card);
    col->addWidget(*value);
    QLabel *caption = kitchenLabel(label, 12, false, card, kitchenDim());
    caption->setWordWrap(true);
    col->addWidget(caption);
    row->addLayout(col, 1);
    return card;
}

}  // namespace

// The order of building matters at the end: setOrders uses the figures, both blocks and the rows,
// so it may run only once all of them exist.
KitchenSummaryView::KitchenSummaryView(QWidget *parent) : QScrollArea(parent) {
    setObjectName(names::summary);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling the content has to fit the viewport's width, which is why the
    // longer texts in this view wrap or elide.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget(this);
    content->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(14);

    // A QBoxLayout rather than a QHBoxLayout, so that resizeEvent can turn the same three cards
    // from a row into a column. Their equal stretch of 1 shares the room evenly.
    stats_ = new QBoxLayout(QBoxLayout::LeftToRight);
    stats_->setSpacing(12);
    stats_->addWidget(statCard(Icon::listNumbered, &values_[0], QStringLiteral("Total Items to Cook"),
                               AppColors::kitchenServing(), content),
                      1);
    stats_->addWidget(statCard(Icon::soupKitchen, &values_[1], QStringLiteral("Unique Dishes"),
                               AppColors::kitchenOrange(), content),
                      1);
    stats_->addWidget(statCard(Icon::tableRestaurant, &values_[2], QStringLiteral("Tables / Parcels Waiting"),
                               AppColors::neonGreen(), content),
                      1);
    column->addLayout(stats_);

    // Shares the column with panel_ below; setOrders shows exactly one of the two.
    caughtUp_ = new QWidget(content);
    auto *done = new QVBoxLayout(caughtUp_);
    done->setContentsMargins(0, 40, 0, 0);
    done->addWidget(Icon::label(Icon::celebration, AppColors::kitchenNew(), 44, caughtUp_), 0, Qt::AlignHCenter);
    auto *caught = kitchenLabel(QStringLiteral("All caught up!"), 20, true, caughtUp_);
    caught->setAlignment(Qt::AlignCenter);
    done->addWidget(caught);
    auto *hint = kitchenLabel(QStringLiteral("No pending items to cook"), 13, false, caughtUp_, kitchenDim());
    hint->setAlignment(Qt::AlignCenter);
    done->addWidget(hint);
    column->addWidget(caughtUp_);

    panel_ = new QFrame(content);
    panel_->setObjectName(QStringLiteral("summaryPanel"));
    panel_->setStyleSheet(cardStyle(QStringLiteral("summaryPanel"), 16));
    auto *rows = new QVBoxLayout(panel_);
    rows->setContentsMargins(16, 14, 16, 14);
    rows->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->addWidget(kitchenIconText(Icon::listLines, QStringLiteral("BATCH COOKING SUMMARY"), 14, true, panel_));
    auto *tip = kitchenLabel(QStringLiteral("Cook same dishes together"), 12, false, panel_, kitchenDim(), true);
    heading->addWidget(tip);
    rows->addLayout(heading);
    // The callback captures `this`, which is sound because the view owns dishes_ and the rows are
    // made only on its behalf.
    dishes_ = std::make_unique<widgets::KeyedRows<QString, SummaryDish>>(
        rows, [this](const SummaryDish &dish) { return dishRow(dish); }, nullptr, 1);
    column->addWidget(panel_);
    // Takes up the spare height, so a short list stays at the top instead of being spread down the
    // view.
    column->addStretch(1);
    setWidget(content);
    // Puts the view into its empty state: zeros in the figures, the "all caught up" block on and
    // the panel off.
    setOrders({});
}

KitchenSummaryView::~KitchenSummaryView() = default;

// An unchanged list returns early, before any summing or layout work. shown_ is needed for the
// first call: the constructor passes an empty list, which equals the empty orders_, and without
// the flag the initial state would not be set.
void KitchenSummaryView::setOrders(const std::vector<WaiterOrder> &orders) {
    if (shown_ && orders == orders_) return;
    shown_ = true;
    orders_ = orders;
    const KitchenSummary summary = kitchenSummary(orders_);
    values_[0]->setText(QString::number(summary.totalItems));
    values_[1]->setText(QString::number(summary.dishes.size()));
    values_[2]->setText(QString::number(summary.waitingLabels));
    caughtUp_->setVisible(summary.dishes.empty());
    panel_->setVisible(!summary.dishes.empty());
    // Rows are matched by name without regard to case or outer spaces, so "Masala Dosa " and
    // "masala dosa" have the same key and keep the same place in the sync.
    dishes_->sync(widgets::keyedBy(summary.dishes,
                                   [](const SummaryDish &dish) { return dish.displayName.toLower().trimmed(); }));
}

// The base class runs first so that the viewport already has its new size when it is measured. The
// viewport is what counts, since a vertical scroll bar can take width from the view. Exactly 600
// px still stacks the figures; 601 puts them in a row.
void KitchenSummaryView::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    // The three figures side by side when there is room, else one above the other.
    const bool wide = viewport()->width() > 600;
    stats_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    stats_->setSpacing(wide ? 12 : 10);
}

// The row is a snapshot: quantity, name, tables and notes are copied into labels and no pointer to
// them is kept, so a dish that changes needs a new row. It is parented to panel_, while its place
// in the layout is left to KeyedRows.
QWidget *KitchenSummaryView::dishRow(const SummaryDish &dish) {
    auto *row = new QFrame(panel_);
    row->setObjectName(QStringLiteral("summaryDish"));
    row->setStyleSheet(QStringLiteral("QFrame#summaryDish{background:%1;border-radius:10px;}")
                           .arg(kitchenTint(AppColors::kitchenText(), 0.03)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(10, 8, 10, 8);
    auto *qty = kitchenLabel(QStringLiteral("%1×").arg(dish.quantity), 16, true, row, AppColors::kitchenText());
    qty->setAlignment(Qt::AlignCenter);
    // A common minimum width lets the dish names start at the same x whether the badge reads "2×"
    // or "12×"; a wider text can still push it out.
    qty->setMinimumWidth(52);
    // This replaces the whole sheet that kitchenLabel set, so the size and weight are put back
    // through kitchenFontCss, here 16 px and 700. The note chips below do the same.
    qty->setStyleSheet(QStringLiteral("QLabel{%1background:%2;color:%3;border-radius:10px;padding:6px;}")
                           .arg(kitchenFontCss(qty), kitchenCss(AppColors::neonGreen()), kitchenCss(AppColors::kitchenText())));
    h->addWidget(qty, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *name = new QHBoxLayout;
    name->addWidget(Icon::label(Icon::vegMark, dish.isVeg ? AppColors::kitchenVeg() : AppColors::kitchenAlert(), 12, row));
    QLabel *dishName = kitchenLabel(dish.displayName, 15, true, row);
    // Names wrap instead of being cut, and the badge is aligned to the top so that it stays level
    // with the first line.
    dishName->setWordWrap(true);
    name->addWidget(dishName, 1);
    col->addLayout(name);
    auto *labels = kitchenLabel(dishLabelsLine(dish), 12, false, row, kitchenDim());
    labels->setWordWrap(true);
    col->addWidget(labels);
    if (!dish.notes.isEmpty()) {
        auto *chips = new QHBoxLayout;
        // At most three notes get a chip: of five notes the first three are shown, while mid()
        // simply returns both when there are two.
        for (const QString &note : dish.notes.mid(0, 3)) {
            auto *chip = kitchenLabel(note, 11, true, row, AppColors::kitchenAlertLight());
            chip->setStyleSheet(QStringLiteral("QLabel{%1background:%2;color:%3;border-radius:8px;padding:2px 8px;}")
                                    .arg(kitchenFontCss(chip), kitchenTint(AppColors::kitchenAlert(), 0.2),
                                         kitchenCss(AppColors::kitchenAlertLight())));
            chips->addWidget(chip);
        }
        // Keeps the chips at their natural width on the left rather than stretched across the row.
        chips->addStretch(1);
        col->addLayout(chips);
    }
    h->addLayout(col, 1);
    return row;
}

}  // namespace features::kitchen
