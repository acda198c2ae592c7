/*
 * Shows the bill history as painted cards in a list view, with a card for an empty period, a
 * load-more button and a closing note. setBills hands the bills to the model, then takes the
 * visible parts from its footer and the list's height from its row count. The list is made as tall
 * as its rows and shows no scroll bars, leaving the scrolling to what surrounds it. Taps on a bill
 * and on the button go out through callbacks, which may be unset.
 */
#include "features/report_screens/bill_history_view.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/report_screens/bill_history_list_model.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/report_widgets.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace features::report_screens {

namespace {

constexpr int kRowHeight = 72;
// Part of the row's own height: 72 of card and 8 of gap make 80. sizeHint, paint and fitHeight
// must agree on this sum, or cards get cut off or leave a blank strip.
constexpr int kRowGap = 8;

QFont outfit(double size, int weight) {
    QFont font(AppTypography::textFamily());
    font.setPixelSize(int(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// One bill as a tappable card: number (struck through with a badge when voided), time, type and
// payment, and the total at the right.
class BillRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // The height is what counts here; paint takes the card's width from the rectangle it is
        // given.
        return {200, kRowHeight + kRowGap};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The view draws its rows with one painter, so the pen, brush and font set here must not
        // carry over to the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The half pixel puts the 1 px border on whole pixels, which keeps it sharp. The bottom
        // edge also gives up the gap between cards.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kRowGap - 0.5);
        p->setPen(QPen(AppColors::surfaceBorder(), 1));
        p->setBrush(AppColors::surface());
        p->drawRoundedRect(card, 16, 16);
        const bool voided = index.data(BillHistoryListModel::voidedRole).toBool();
        const QString number = index.data(BillHistoryListModel::numberRole).toString();
        const QString detail = index.data(BillHistoryListModel::detailRole).toString();
        const QString total = index.data(BillHistoryListModel::totalRole).toString();

        QFont totalFont = outfit(16, 800);
        totalFont.setStrikeOut(voided);
        const QFontMetrics totalMetrics(totalFont);
        const double totalWidth = totalMetrics.horizontalAdvance(total);
        const double right = card.right() - 16;
        // The total is measured first, and the number and detail share what it leaves. On a card
        // from 0 to 360 with a total 70 wide, right is 344 and the text gets 344 - 70 - 16 - 16 =
        // 242. The floor of 40 keeps the width positive beside a very long total.
        const double textWidth = std::max(40.0, right - totalWidth - 16 - (card.left() + 16));

        QFont numberFont = outfit(14, 800);
        numberFont.setStrikeOut(voided);
        p->setFont(numberFont);
        p->setPen(AppColors::textPrimary());
        const QFontMetrics numberMetrics(numberFont);
        // A voided bill's number gives up 60 px for the badge, so 242 becomes 182 before it is
        // shortened.
        const QString shownNumber = numberMetrics.elidedText(number, Qt::ElideRight, int(textWidth - (voided ? 60 : 0)));
        const QRectF numberBox(card.left() + 16, card.top() + 14, textWidth, 20);
        p->drawText(numberBox, Qt::AlignLeft | Qt::AlignVCenter, shownNumber);
        if (voided) {
            const QFont badgeFont = outfit(9, 900);
            // The badge follows the number as drawn, after shortening, with 8 px between them;
            // without a number it starts at the left edge.
            const double x = numberBox.left() + numberMetrics.horizontalAdvance(shownNumber) + (number.isEmpty() ? 0 : 8);
            // The 10 px added to the text's width leave 5 on either side, as the word is centred.
            const QRectF badge(x, numberBox.top() + 3, QFontMetrics(badgeFont).horizontalAdvance(QStringLiteral("VOIDED")) + 10, 14);
            QColor tint = AppColors::error();
            tint.setAlphaF(0.16);
            p->setPen(Qt::NoPen);
            p->setBrush(tint);
            p->drawRoundedRect(badge, 4, 4);
            p->setFont(badgeFont);
            p->setPen(AppColors::error());
            p->drawText(badge, Qt::AlignCenter, QStringLiteral("VOIDED"));
        }
        const QFont detailFont = outfit(12, 400);
        p->setFont(detailFont);
        p->setPen(AppColors::textSecondary());
        p->drawText(QRectF(card.left() + 16, card.top() + 38, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, int(textWidth)));
        p->setFont(totalFont);
        p->setPen(voided ? AppColors::textMuted() : AppColors::neonGreen());
        // The box is just as wide as the measured text, so the total has to be drawn in the font
        // it was measured with.
        p->drawText(QRectF(right - totalWidth, card.top(), totalWidth, card.height()), Qt::AlignRight | Qt::AlignVCenter, total);
        p->restore();
    }
};

}  // namespace

BillHistoryView::BillHistoryView(QWidget *parent) : QWidget(parent) {
    setObjectName(names::kBillHistory);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *emptyCard = emptyStateCard(QStringLiteral("No bills in this period."));
    emptyCard->setObjectName(QStringLiteral("billHistory.empty"));
    empty_ = emptyCard;
    column->addWidget(emptyCard);
    model_ = new BillHistoryListModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("billHistory.list"));
    list_->setModel(model_);
    list_->setItemDelegate(new BillRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one row and use that size for the rest, which holds because sizeHint
    // ignores the index.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setCursor(Qt::PointingHandCursor);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex &index) {
        // billAt gives null for a row outside those shown, so both the bill and the callback are
        // checked.
        if (auto bill = model_->billAt(index.row()); bill && onOpen_) onOpen_(bill);
    });
    column->addWidget(list_);
    loadMore_ = new QPushButton;
    loadMore_->setObjectName(names::kLoadMore);
    loadMore_->setFlat(true);
    loadMore_->setMinimumHeight(44);
    loadMore_->setCursor(Qt::PointingHandCursor);
    loadMore_->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; border: none;").arg(cssColor(AppColors::neonGreen())));
    connect(loadMore_, &QPushButton::clicked, this, [this] {
        if (onLoadMore_) onLoadMore_();
    });
    column->addWidget(loadMore_, 0, Qt::AlignHCenter);
    allShown_ = reportLabel(QString(), AppTypography::bodySmall(), AppColors::textMuted());
    allShown_->setObjectName(names::kAllShown);
    column->addWidget(allShown_, 0, Qt::AlignHCenter);
}

void BillHistoryView::setBills(std::vector<std::shared_ptr<Bill>> bills, int64_t shown, const RegionConfig &region) {
    // Read before the list is moved into the model, after which it can no longer be asked.
    const bool none = bills.empty();
    model_->setBills(std::move(bills), shown, region);
    empty_->setVisible(none);
    list_->setVisible(!none);
    // The footer is worked out by the call above, so it is read after it. At most one of its two
    // texts is filled, and an empty text hides its widget.
    const BillHistoryFooter &footer = model_->footer();
    loadMore_->setText(footer.loadMore);
    loadMore_->setVisible(!footer.loadMore.isEmpty());
    allShown_->setText(footer.allShown);
    allShown_->setVisible(!footer.allShown.isEmpty());
    fitHeight();
}

void BillHistoryView::fitHeight() {
    // Three rows give 3 x 80 = 240 px. This has to run again after a change in the row count, or
    // the new rows would lie outside the list's fixed height.
    list_->setFixedHeight(std::max(0, model_->rowCount()) * (kRowHeight + kRowGap));
}

}  // namespace features::report_screens
