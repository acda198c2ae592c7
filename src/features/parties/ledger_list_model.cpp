/*
 * Gives the ledger's rows their text, their painted form and their reaction to clicks. A row is
 * either a day header or an entry, and LedgerRow::header decides which at each step: wording,
 * height, drawing and whether a click counts. The delegate gets rows and region from the model,
 * and paint() and editorEvent() share crossRect(), so the drawn cross and its click area coincide.
 * The delegate changes no data itself; it emits a request with the row number.
 */
#include "features/parties/ledger_list_model.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "features/parties/party_list_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace features::parties {

namespace {

// With two heights in one list, a view showing these rows can't be given uniform item sizes.
constexpr int kHeaderHeight = 40;
constexpr int kEntryHeight = 78;

QColor entryColor(const PartyEntry &e) {
    // The same pairing as on the total cards of the credit book: green goes with money to receive,
    // the error colour with money to pay.
    return isGave(e) ? AppColors::neonGreen() : AppColors::error();
}

}  // namespace

QVariant LedgerListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const LedgerRow &r = row(index.row());
    // Rows are painted from LedgerRow directly, so this text serves accessibility and other
    // readers of the model; it joins in one line what the card shows in several places.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (r.header) return dayHeaderDate(r.day) + QStringLiteral(" · ") + dayHeaderBalance(r.balance, region());
        return entryTitle(r.entry) + QStringLiteral(" · ") + region().money(r.entry.amount) + QStringLiteral(" · ") +
               entryDetail(r) + QStringLiteral(" · ") + runningBalanceLabel(r.balance, region());
    }
    return {};
}

QRect LedgerDelegate::crossRect(const QRect &rect) {  // the row's whole rectangle
    // A row with right() 359 and centre y 38 gives a box from x 319 to 354 and y 20 to 55, larger
    // than the glyph so that it is easier to hit.
    return QRect(rect.right() - 40, rect.center().y() - 18, 36, 36);
}

void LedgerDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = qobject_cast<const LedgerListModel *>(index.model());
    if (!model) return;
    const LedgerRow &r = model->row(index.row());
    const RegionConfig &region = model->region();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (r.header) {
        const QRect area = rowRect(option).adjusted(4, 8, -6, 0);
        QFont bold = AppTypography::bodyMedium().font();
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(AppColors::textSecondary());
        p->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, dayHeaderDate(r.day));
        p->setFont(AppTypography::bodySmall().font());
        p->setPen(stateColor(balanceState(r.balance)));
        p->drawText(area, Qt::AlignRight | Qt::AlignVCenter, dayHeaderBalance(r.balance, region));
        // This branch returns early, so it needs its own restore() to match the save() above; an
        // unmatched one would carry the font and pen into the next row.
        p->restore();
        return;
    }
    const QColor colour = entryColor(r.entry);
    const QRect row = rowRect(option);
    const QRectF card = QRectF(row).adjusted(0, 3, -2, -3);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    p->fillPath(path, AppColors::surface());
    p->setPen(QPen(AppColors::surfaceBorder(), 1));
    p->drawPath(path);

    const QRectF badge(card.left() + 12, card.center().y() - 18, 36, 36);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 10, 10);
    p->fillPath(badgePath, tint);
    p->setPen(colour);
    p->setFont(Icon::font(20));
    p->drawText(badge, Qt::AlignCenter, Icon::glyph(isGave(r.entry) ? Icon::callMade : Icon::callReceived));

    const QRect cross = crossRect(row);
    p->setPen(AppColors::textMuted());
    p->setFont(Icon::font(18));
    p->drawText(cross, Qt::AlignCenter, Icon::glyph(Icon::close));

    const QFont amountFont = AppTypography::priceSmall().font();
    const QFont smallFont = AppTypography::bodySmall().font();
    const QString amount = region.money(r.entry.amount);
    const QString balance = runningBalanceLabel(r.balance, region);
    // The wider of the two texts sets the column, so neither amount nor balance is cut; the title
    // and detail get what is left.
    const int rightWidth = std::max(QFontMetrics(amountFont).horizontalAdvance(amount),
                                    QFontMetrics(smallFont).horizontalAdvance(balance));
    const QRectF right(cross.left() - 4 - rightWidth, card.top() + 12, rightWidth, card.height() - 24);
    p->setFont(amountFont);
    p->setPen(colour);
    p->drawText(right, Qt::AlignRight | Qt::AlignTop, amount);
    p->setFont(smallFont);
    p->setPen(runningBalanceColor(r.balance));
    p->drawText(right, Qt::AlignRight | Qt::AlignBottom, balance);

    // The 24 is a gap of 12 on each side: with the badge ending at 48 and the amounts starting at
    // 240, the text runs from 60 for 168 and ends at 228.
    const QRectF text(badge.right() + 12, card.top() + 10, right.left() - badge.right() - 24, card.height() - 20);
    QFont titleFont = AppTypography::bodyLarge().font();
    titleFont.setBold(true);
    p->setFont(titleFont);
    p->setPen(AppColors::textPrimary());
    p->drawText(text, Qt::AlignLeft | Qt::AlignTop, entryTitle(r.entry));
    // At most two lines of time, method and note; a receipt mark when the note names a bill.
    const QFontMetrics small(smallFont);
    const bool bill = billNumberOf(r.entry.note).has_value();
    // Taken off the width of both lines, so the mark has room at the end of whichever line turns
    // out to be the last.
    const qreal markWidth = bill ? 14 : 0;
    QRectF detailArea(text.left(), text.top() + QFontMetrics(titleFont).height() + 2, text.width() - markWidth,
                      small.height() * 2 + 2);
    const QString detail = entryDetail(r);
    QString first = detail, second;
    if (small.horizontalAdvance(detail) > detailArea.width()) {
        // Shortens the first line one character at a time until it fits, without looking for a
        // word break. If 35 of 60 characters fit, the other 25 go to the second line, which is cut
        // with an ellipsis if they are still too wide.
        int cut = detail.size();
        while (cut > 0 && small.horizontalAdvance(detail.left(cut)) > detailArea.width()) --cut;
        first = detail.left(cut);
        second = small.elidedText(detail.mid(cut), Qt::ElideRight, int(detailArea.width()));
    }
    p->setFont(smallFont);
    p->setPen(AppColors::textSecondary());
    p->drawText(detailArea, Qt::AlignLeft | Qt::AlignTop, first + (second.isEmpty() ? QString() : QStringLiteral("\n") + second));
    if (bill) {
        // The mark follows the last line drawn: the second if there is one, else the first.
        const qreal lineWidth = small.horizontalAdvance(second.isEmpty() ? first : second);
        const QRectF mark(detailArea.left() + lineWidth + 1, detailArea.top() + (second.isEmpty() ? 0 : small.height()),
                          14, small.height());
        p->setFont(Icon::font(14));
        p->drawText(mark, Qt::AlignCenter, Icon::glyph(Icon::receiptLong));
    }
    p->restore();
}

QSize LedgerDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    const auto *model = qobject_cast<const LedgerListModel *>(index.model());
    const bool header = model && model->row(index.row()).header;
    // An index from another kind of model gets the entry height.
    return QSize(1, header ? kHeaderHeight : kEntryHeight);
}

bool LedgerDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) {
    // Returning false here and below leaves the event unhandled by the delegate, so the view
    // carries on with its usual handling.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto *ledger = qobject_cast<const LedgerListModel *>(model);
    if (!ledger || ledger->row(index.row()).header) return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Tested before the bill, because the cross lies inside the row: in the other order, a click
    // on the cross of an entry with a bill number would open the bill. rowRect() is applied as in
    // paint(), which keeps the area on the drawn cross.
    if (crossRect(rowRect(option)).contains(mouse->position().toPoint())) {
        emit deleteRequested(index.row());
        return true;
    }
    // A click anywhere else on the card counts only if the note names a bill, the same test that
    // draws the receipt mark.
    if (billNumberOf(ledger->row(index.row()).entry.note)) {
        emit billRequested(index.row());
        return true;
    }
    return false;
}

}  // namespace features::parties
