/*
 * Shows how current the bills are as a small painted icon beside a label. The constructor builds
 * both widgets, then a provider watcher whose callback is refresh(). refresh() watches the
 * freshness state, has billFreshnessRow() pick the row for the present time, and pushes its icon,
 * colour, text and wrapping into the widgets.
 */
#include "features/local_data/bill_freshness_line.h"

#include "features/local_data/bill_freshness_notifier.h"
#include "features/local_data/object_names.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace features::local_data {

// The line's icon, 13 pixels: a cloud crossed out, a clock, or a cloud with a tick.
class FreshnessGlyph final : public QWidget {
    Q_OBJECT
public:
    explicit FreshnessGlyph(QWidget *parent) : QWidget(parent) { setFixedSize(13, 13); }
    // Hides QWidget::show() for calls through this type. It stores the look and asks for a
    // repaint; making the widget visible is left to its parent.
    void show(BillFreshnessRow::Icon icon, QColor colour) {
        icon_ = icon;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour_, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (icon_ == BillFreshnessRow::Icon::clock) {
            p.drawEllipse(QRectF(1, 1, 11, 11));
            p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 3.5));
            p.drawLine(QPointF(6.5, 6.5), QPointF(9, 7.8));
            return;
        }
        QPainterPath cloud;
        cloud.moveTo(3.2, 10.5);
        // Qt angles run anticlockwise from three o'clock, so the negative sweeps draw clockwise:
        // left puff from bottom to top, the middle one over the top, the right one down to the
        // base. closeSubpath() then draws the flat underside.
        cloud.arcTo(QRectF(0.5, 5.5, 5, 5), 270, -180);
        cloud.arcTo(QRectF(2.5, 2, 7, 7), 160, -150);
        cloud.arcTo(QRectF(7.5, 5.5, 5, 5), 90, -180);
        cloud.closeSubpath();
        p.drawPath(cloud);
        if (icon_ == BillFreshnessRow::Icon::cloudOff) {
            p.drawLine(QPointF(1.5, 1.5), QPointF(11.5, 11.5));
        } else {
            p.drawLine(QPointF(4.5, 7.8), QPointF(6, 9.2));
            p.drawLine(QPointF(6, 9.2), QPointF(8.8, 6.3));
        }
    }

private:
    BillFreshnessRow::Icon icon_ = BillFreshnessRow::Icon::cloudDone;
    QColor colour_;
};

BillFreshnessLine::BillFreshnessLine(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(object_names::billFreshnessLine);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    glyph_ = new FreshnessGlyph(this);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(glyph_, 0, Qt::AlignTop);
    text_ = styledLabel(QString(), AppTypography::bodySmall(), this);
    text_->setObjectName(object_names::billFreshnessText);
    row->addWidget(text_);
    row->addStretch();
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    // The first fill runs last because refresh() uses glyph_, text_ and watcher_.
    watcher_->rebuild();
}

void BillFreshnessLine::rebuild() {
    watcher_->rebuild();
}

void BillFreshnessLine::refresh() {
    const BillFreshnessRow row = billFreshnessRow(watcher_->watch(billFreshnessProvider), DateTime::now());
    const QColor colour = row.warning ? AppColors::warning() : AppColors::textMuted();
    glyph_->show(row.icon, colour);
    text_->setText(row.text);
    text_->setWordWrap(row.wraps);
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    // With factor 1 the label takes the spare width ahead of the trailing stretch, whose factor is
    // 0. The cast above holds because the constructor installs a QHBoxLayout.
    layout->setStretchFactor(text_, row.wraps ? 1 : 0);
}

}  // namespace features::local_data

#include "bill_freshness_line.moc"
