/*
 * Paints the progress of a delivery as four marks in equal slots and says how much room they need.
 * setStage stores the stage and asks for a repaint; paintEvent derives the rest from stage_ and
 * the current width, so no layout is cached between paints. sizeHint and paintEvent both measure
 * with labelFont, which keeps the requested height in step with the text drawn.
 */
#include "features/rider/widgets/stage_timeline.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace features::rider {

namespace {

constexpr int kStages = 4;
constexpr double kMark = 24;    // a mark's diameter
constexpr int kLabelGap = 6;    // between a mark and its label

QFont labelFont() {
    QFont font = AppTypography::label().font();
    font.setPixelSize(11);
    return font;
}

}  // namespace

StageTimeline::StageTimeline(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StageTimeline::setStage(DeliveryStage stage) {
    if (stage == stage_) return;
    stage_ = stage;
    update();
}

QSize StageTimeline::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    int widest = 0;
    for (int i = 0; i < kStages; ++i) widest = std::max(widest, metrics.horizontalAdvance(stageLabel(DeliveryStage(i))));
    // The slots are equally wide, so the widest label sets the width of all four: a widest label
    // of 50 px asks for 50 * 4 + 24 = 224 px.
    return QSize(widest * kStages + 24, int(kMark) + kLabelGap + metrics.height() + 4);
}

void StageTimeline::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    // Each stage owns a quarter of the width; its mark sits in the middle of it.
    const double slot = double(width()) / kStages;
    // The marks are 24 px high and start at 1, so their centres lie at 13.
    const double y = kMark / 2 + 1;
    const int current = int(stage_);
    const QColor accent = AppColors::neonGreen();
    const QColor grey = AppColors::textSecondary();
    for (int i = 0; i + 1 < kStages; ++i) {
        p.setPen(QPen(i < current ? accent : grey.lighter(150), 2));
        // Both ends stop at the rim of a mark: at a width of 400 the first line runs from 50 + 12
        // = 62 to 150 - 12 = 138.
        p.drawLine(QPointF(slot * (i + 0.5) + kMark / 2, y), QPointF(slot * (i + 1.5) - kMark / 2, y));
    }
    for (int i = 0; i < kStages; ++i) {
        const bool reached = i <= current;
        const QRectF mark(slot * (i + 0.5) - kMark / 2, 1, kMark, kMark);
        p.setPen(reached ? Qt::NoPen : QPen(grey, 1.5));
        p.setBrush(reached ? accent : QColor(Qt::transparent));
        p.drawEllipse(mark);
        if (reached) {
            p.setPen(Qt::white);
            p.setFont(Icon::font(16));
            p.drawText(mark, Qt::AlignCenter, Icon::glyph(Icon::check));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(grey);
            p.drawEllipse(mark.center(), 3, 3);
        }
        p.setPen(reached ? accent : grey);
        p.setFont(font);
        const QRectF label(slot * i, kMark + kLabelGap, slot, metrics.height() + 2);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, stageLabel(DeliveryStage(i)));
    }
}

}  // namespace features::rider
