/*
 * Draws the animated start screen and, when asked to, finds the address to go to next. Two endless
 * animations serve as clocks: each new value asks for a repaint, and paintEvent() computes the
 * whole picture from their current values. Alongside, a coroutine awaits the routing, waits out
 * what is left of the minimum display time, counted from construction, and then navigates.
 */
#include "features/signin/splash_screen.h"

#include "features/auth/auth_providers.h"
#include "features/auth/splash_routing.h"
#include "features/signin/object_names.h"
#include "features/signin/screen_helpers.h"

#include "core/router/navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/widgets/chips.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace features::signin {

namespace {

// Makes an endless animation from 0 to 1 that repaints a widget at each value; the caller has to
// start it. With `reverse` the peak moves to half time and the end becomes 0, so 4000 ms rises for
// two seconds and falls for two, and the loop restarts without a jump. The owner deletes it.
QVariantAnimation *repeating(QObject *owner, int ms, bool reverse, QWidget *repaint) {
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setLoopCount(-1);
    if (reverse) {
        a->setKeyValueAt(0.5, 1.0);
        a->setEndValue(0.0);
    }
    QObject::connect(a, &QVariantAnimation::valueChanged, repaint, [repaint] { repaint->update(); });
    return a;
}

}  // namespace

SplashScreen::SplashScreen(Navigator &navigator, bool route, QWidget *parent)
    : QWidget(parent), navigator_(navigator), createdAtMs_(Clock::instance().elapsedMs()) {
    setObjectName(QLatin1String(names::kSplash));
    // A QWidget subclass does not paint a style sheet's background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    glow_ = repeating(this, 4'000, true, this);
    turn_ = repeating(this, 20'000, false, this);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("splash.logo"));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    const TextStyle title{"splashTitle", AppTypography::textFamily(), 900, 30, 4};
    QLabel *name = styledLabel(QStringLiteral("ZERBANO POS"), title, this);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    column->addSpacing(10);
    QLabel *ornament = styledLabel(QStringLiteral("——  ◆  ——"), AppTypography::bodySmall(), this);
    ornament->setAlignment(Qt::AlignCenter);
    ornament->setProperty("tone", QStringLiteral("accent"));
    column->addWidget(ornament);
    column->addSpacing(12);
    auto *tagline = new Pill(QStringLiteral("UAE's #1 Restaurant POS"), QString(), this);
    tagline->setObjectName(QStringLiteral("splash.tagline"));
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    spinner_ = new Spinner(24, this);
    spinner_->setObjectName(QLatin1String(names::kSplashSpinner));
    spinner_->hide();  // shows only when the routing outlasts the hold
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    QLabel *footer = styledLabel(kProductWebAddress, AppTypography::bodySmall(), this);
    footer->setProperty("tone", QStringLiteral("muted"));
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);
    column->addSpacing(16);

    // The logo: 0.42 of the width, kept between 140 and 220.
    logoSide_ = std::clamp(int(navigator.width() * 0.42), 140, 220);
    // The side is taken once, at construction: a navigator 400 wide gives 168, one 300 wide gives
    // 126, raised to 140, and one 1000 wide gives 420, cut to 220. Later resizing leaves it alone.
    logo->setPixmap(AppTheme::logo(logoSide_));
    // The extra 20 matches the diameter of the ring in paintEvent(), so change both together.
    logo->setFixedSize(logoSide_ + 20, logoSide_ + 20);

    glow_->start();
    turn_->start();
    // The scheduled call may come after the screen is gone; the guarded pointer is null by then
    // and the call does nothing.
    QPointer<Spinner> spinner = spinner_;
    Clock::instance().schedule(2'200, [spinner] {
        if (spinner) spinner->show();
    });
    if (route) startRouting();
}

// Runs as a coroutine, so the constructor returns while the routing is still under way and the
// animations keep going.
void SplashScreen::startRouting() {
    widgets::start(this, QStringLiteral("Splash"), [this]() -> QCoro::Task<> {
        state::ProviderContainer &container = navigator_.container();
        // The routing gets a copy of this guard in its callback, and can ask whether the screen
        // still exists without touching `this`.
        QPointer<SplashScreen> self(this);
        const QString signedOut =
            navigator_.form() == AppForm::mobile ? QStringLiteral("/login") : QStringLiteral("/windows-login");
        // Named, not temporaries: GCC 12 may destroy a co_awaited temporary twice when it is ready at once.
        auto routing = widgets::bound(
            this, splash::startRouting(
                      container, container.read(signInServicesProvider), [self] { return !self.isNull(); }, signedOut));
        const std::optional<QString> address = co_await routing;
        // No address means there is nowhere to go from here, so the screen stays as it is.
        if (!address) co_return;
        // Measured from construction, so the time spent on routing counts towards the hold. Only
        // the remainder is waited for, and a routing slower than the hold adds no delay.
        const qint64 waited = Clock::instance().elapsedMs() - createdAtMs_;
        if (waited < splash::kHoldMs) {
            // The duration is a parameter, not a capture: the lambda object dies at the end of
            // this statement, while a parameter is copied into the coroutine's frame and survives
            // the suspension.
            auto holding = widgets::bound(
                this, [](qint64 ms) -> QCoro::Task<> { co_await async::delay(ms); }(splash::kHoldMs - waited));
            co_await holding;
        }
        navigator_.go(*address);
    });
}

// Paints from back to front: glow, dots, ring. The logo and texts are child widgets, so they
// appear on top.
void SplashScreen::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double glow = glow_->currentValue().toDouble();
    const QPointF centre(width() / 2.0, height() * 0.38);
    QColor primary = AppColors::neonGreen();
    QRadialGradient gradient(centre, 250);
    // The alpha swings between 0.03 and 0.07 at the centre and, below, between 0.01 and 0.03 at 75
    // pixels out. setColorAt() copies the colour, so one variable can serve both stops.
    primary.setAlphaF(0.03 + 0.04 * glow);
    gradient.setColorAt(0, primary);
    primary.setAlphaF(0.01 + 0.02 * glow);
    gradient.setColorAt(0.3, primary);
    gradient.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, 250, 250);

    // Six dots turning once every 20 seconds around the logo.
    const double theta = turn_->currentValue().toDouble() * 2 * M_PI;
    // For a side of 180 the orbit is 129.6 and the ring's radius 100, so the dots circle outside
    // the ring.
    const double orbit = 0.72 * logoSide_;
    for (int i = 0; i < 6; ++i) {
        const double angle = theta + i * M_PI / 3;
        // Swings between 1 and 2 pixels, each dot shifted by its index. Theta is multiplied by
        // whole numbers here and in the alpha, so nothing jumps when it wraps from a full turn to
        // zero.
        const double radius = 1.5 + 0.5 * std::sin(3 * theta + i);
        QColor dot = AppColors::neonGreen();
        dot.setAlphaF(std::clamp(0.15 + 0.1 * std::sin(i + 2 * theta), 0.0, 1.0));
        p.setBrush(dot);
        p.drawEllipse(centre + QPointF(std::cos(angle) * orbit, std::sin(angle) * orbit), radius, radius);
    }
    // The ring behind the logo pulses with the glow.
    QColor ring = AppColors::neonGreen();
    ring.setAlphaF(0.10 + 0.15 * glow);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 2));
    p.drawEllipse(centre, (logoSide_ + 20) / 2.0, (logoSide_ + 20) / 2.0);
}

}  // namespace features::signin
