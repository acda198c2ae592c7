/*
 * Builds a card of four stage rows above a progress label and bar, then restyles it in place as an
 * order moves on. The constructor creates the widgets once and keeps pointers to them in rows_;
 * setStages changes only their text, visibility, pulses and style sheets. It has to run before the
 * card is shown, because it is what hides the DONE tags and dots that do not apply to a row. A
 * row's glows and dots run only while its stage is active.
 */
#include "features/waiter_tablet/widgets/stage_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/text_style.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"
#include "features/waiter_tablet/widgets/shimmer_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

constexpr int kActiveGlowHalfPeriodMs = 900;

}  // namespace

StageCard::StageCard(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("stageCard"));
    // The rule selects by object name because QLabel is itself a QFrame: a bare QFrame rule would
    // draw the border around the labels in the card too.
    setStyleSheet(QStringLiteral("QFrame#stageCard{background:white;border:1px solid %1;border-radius:16px;}")
                      .arg(AppColors::surfaceBorder().name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    for (int i = 0; i < 4; ++i) {
        auto *rowWidget = new QWidget(this);
        rowWidget->setObjectName(names::stageRow(i));
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        Row &r = rows_[std::size_t(i)];
        r.circle = new QLabel(rowWidget);
        r.circle->setFixedSize(26, 26);
        r.circle->setAlignment(Qt::AlignCenter);
        // The radius of 13 is half of the 26 px circle, which makes the glow round; the margin of
        // 4 on each side brings the halo to 34 px.
        r.glow = new PulseHalo(r.circle, 4, 13, rowWidget);
        r.glow->setColor(AppColors::neonGreen());
        // Top alignment keeps the circle beside the title when the subtitle wraps over several
        // lines.
        row->addWidget(r.glow, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *titleRow = new QHBoxLayout;
        r.title = styledLabel(QString(), AppTypography::label(), rowWidget);
        r.done = new QLabel(QStringLiteral("DONE"), rowWidget);
        r.done->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:10px;font-weight:800;}").arg(AppColors::neonGreen().name()));
        // The halo's own layout takes the title in, so the title row below receives the halo and
        // not the label.
        r.titleGlow = new PulseHalo(r.title, 2, 6, rowWidget);
        r.titleGlow->setColor(AppColors::neonGreen());
        titleRow->addWidget(r.titleGlow);
        titleRow->addWidget(r.done);
        r.dots = new PulsingDots(AppColors::neonGreen(), rowWidget);
        titleRow->addWidget(r.dots);
        // The stretch takes up the spare width, keeping title, tag and dots together on the left.
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        r.subtitle = styledLabel(QString(), AppTypography::bodySmall(), rowWidget);
        r.subtitle->setWordWrap(true);
        texts->addWidget(r.subtitle);
        row->addLayout(texts, 1);
        layout->addWidget(rowWidget);
    }
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(styledLabel(QStringLiteral("Order Progress"), AppTypography::label(), this));
    progressRow->addStretch(1);
    progressLabel_ = styledLabel(QString(), AppTypography::label(), this);
    progressLabel_->setObjectName(names::kOrderSuccessProgress);
    progressRow->addWidget(progressLabel_);
    layout->addLayout(progressRow);
    bar_ = new ShimmerBar(this);
    layout->addWidget(bar_);
}

void StageCard::setStages(const std::array<StageRow, 4> &rows, double progress, const QString &progressLabel) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The reference is const, but the row holds plain pointers, so the widgets behind them can
        // still be changed.
        const Row &r = rows_[i];
        const StageRow &stage = rows[i];
        r.title->setText(stage.title);
        r.subtitle->setText(stage.subtitle);
        // A hidden widget takes no room in its layout, so only an active row has the extra height
        // of a subtitle.
        r.subtitle->setVisible(stage.state == StageState::active);
        r.done->setVisible(stage.state == StageState::done);
        r.dots->setVisible(stage.state == StageState::active);
        // A period of 0 stops the glow of a stage that has just left the active state. The circle
        // and the title get the same period.
        r.glow->setPulse(stage.state == StageState::active ? kActiveGlowHalfPeriodMs : 0);
        r.titleGlow->setPulse(stage.state == StageState::active ? kActiveGlowHalfPeriodMs : 0);
        const QColor accent = AppColors::neonGreen();
        const QColor tint = tinted(accent, 0x22);
        switch (stage.state) {
        case StageState::done:
            r.circle->setText(Icon::glyph(Icon::check));
            r.circle->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:13px;%2}")
                                        .arg(accent.name(), Icon::css(16)));
            break;
        case StageState::active:
            r.circle->setText(Icon::glyph(Icon::circle));
            // The places are filled by number, not by position: %2, the tint, comes first in the
            // text. The accent is written with name(), which gives #rrggbb and carries no alpha,
            // while the tint goes through cssColor.
            r.circle->setStyleSheet(QStringLiteral("QLabel{background:%2;color:%1;border:2px solid %1;"
                                                   "border-radius:13px;%3}")
                                        .arg(accent.name(), cssColor(tint), Icon::css(10)));
            break;
        case StageState::pending:
            // The label is reused between calls, so a glyph from an earlier done or active state
            // has to be removed here.
            r.circle->clear();
            r.circle->setStyleSheet(QStringLiteral("QLabel{border:2px solid %1;border-radius:13px;}")
                                        .arg(AppColors::surfaceBorder().name()));
            break;
        }
    }
    progressLabel_->setText(progressLabel);
    bar_->setProgress(progress);
}

}  // namespace features::waiter_tablet
