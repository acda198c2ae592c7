/*
 * Builds the sheet that plays one help video from its URL. A stack holds three pages, the spinner,
 * the error text and the player, and one shows at a time. The player drives the switch: its ready
 * signal brings up the picture and fits the area's height to it, while its failed signal logs the
 * reason and shows the error text. Closing by either button, failing and destruction lead to the
 * player's release, through a guarded pointer that turns null if the player is deleted first.
 */
#include "features/help/demo_player_sheet.h"

#include "features/help/help_log.h"
#include "features/help/object_names.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/route.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "platform/video_player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::help {

DemoPlayerSheet::DemoPlayerSheet(const QString &url, const QString &title, QWidget *parent) : QWidget(parent) {
    setObjectName(names::demoPlayer);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(lineIcon(LineIcon::playCircle, AppColors::neonGreen(), 26).pixmap(26, 26));
    header->addWidget(icon);
    QLabel *heading = styledLabel(title, AppTypography::headingSmall(), this);
    heading->setObjectName(names::demoPlayerTitle);
    // The title is data, so markup characters in it are shown as typed instead of being read as
    // rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    header->addWidget(heading, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(names::demoPlayerClose);
    close->setIcon(lineIcon(LineIcon::close, AppColors::textSecondary(), 22));
    close->setIconSize(QSize(22, 22));
    close->setMinimumSize(44, 44);
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &DemoPlayerSheet::closeSheet);
    header->addWidget(close);
    column->addLayout(header);

    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("demoPlayerArea"));
    area_->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the black background and the rounding do not spread
    // to the pages inside it.
    area_->setStyleSheet(QStringLiteral("QWidget#demoPlayerArea { background: black; border-radius: 12px; }"));
    area_->setMinimumHeight(120);
    auto *areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    states_ = new QStackedWidget(area_);
    auto *loading = new QWidget;
    loading->setObjectName(names::demoPlayerLoading);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new Spinner(32, loading);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    states_->addWidget(loading);
    error_ = styledLabel(kLoadFailed, AppTypography::bodyMedium());
    error_->setObjectName(names::demoPlayerError);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px;")
                              .arg(cssColor(AppColors::textSecondary()), cssColor(AppColors::surface())));
    states_->addWidget(error_);
    areaLayout->addWidget(states_);
    column->addWidget(area_);
    column->addStretch(1);

    auto *gotIt = AppButton::primary(QStringLiteral("Got it"), [this] { closeSheet(); }, this);
    gotIt->setObjectName(names::demoPlayerGotIt);
    gotIt->setMinimumHeight(48);
    gotIt->setStyleSheet(QStringLiteral("color: black; font-weight: 700;"));
    column->addWidget(gotIt);

    // Made without a parent; adding it to the stack below makes the stack its owner.
    player_ = platform::makeVideoPlayer(nullptr, AppColors::neonGreen());
    player_->setObjectName(names::demoPlayerVideo);
    states_->addWidget(player_);
    connect(player_, &platform::VideoPlayer::ready, this, [this](double aspect) {
        // An aspect of zero or less is ignored and the earlier value stays (16:9 at first), which
        // keeps the division below valid. An area 320 wide with an aspect of 2.0 becomes 160 high.
        if (aspect > 0) aspect_ = aspect;
        states_->setCurrentWidget(player_);
        area_->setFixedHeight(int(area_->width() / aspect_));
    });
    connect(player_, &platform::VideoPlayer::failed, this, [this](const QString &reason) {
        helpLog(QStringLiteral("demo video not played: %1").arg(reason));
        showError();
    });
    states_->setCurrentIndex(0);
    // Loading starts last, after both signals are connected and the spinner page is chosen, so an
    // early answer from the player is not missed or covered by the spinner.
    player_->load(QUrl(url));
}

DemoPlayerSheet::~DemoPlayerSheet() {
    // The children still exist here, because QWidget's own destructor deletes them after this
    // body.
    if (player_) player_->release();
}

void DemoPlayerSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The 32 is the column's left and right margin, 16 each. A sheet 432 wide leaves 400 for the
    // video, so an aspect of 2.0 gives a height of 200. A width of zero or less leaves the height
    // as it was.
    const int width = event->size().width() - 32;
    if (width > 0) area_->setFixedHeight(int(width / aspect_));
}

void DemoPlayerSheet::showError() {
    if (player_) player_->release();
    states_->setCurrentWidget(error_);
}

void DemoPlayerSheet::closeSheet() {
    // The player is let go before the route closes; the destructor calls release again if the
    // player still exists. Without a route around the sheet, only the player is let go.
    if (player_) player_->release();
    if (Route *route = Route::of(this)) route->close();
}

}  // namespace features::help
