/*
 * Draws the order screen's tab bar and reports taps on it without changing its own look. A tap
 * emits tabRequested() with 0 for the menu, 1 for voice or 2 for the history, and the bar looks
 * different only once its owner calls setState(). That method is the single place where colours,
 * icons and the pulse are set.
 */
#include "features/waiter_tablet/order/order_bottom_nav.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// The bubble breathes gently, and faster while a recording runs.
constexpr int kBubbleHalfPeriodMs = 1400;
// Taken as half periods, 1400 and 600 make a full cycle of 2.8 seconds at rest and 1.2 seconds
// during a recording.
constexpr int kBubbleRecordingHalfPeriodMs = 600;

QPushButton *tabButton(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumSize(96, 52);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The tab that is not current keeps a transparent line of the same 3 pixels, so its text does not
// jump when the green line appears.
void styleTab(QPushButton *button, bool current) {
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border:none;border-bottom:3px solid %1;color:%2;"
                       "font-weight:700;font-size:13px;padding:4px 10px;}")
            .arg(current ? AppColors::neonGreen().name() : QStringLiteral("transparent"),
                 current ? AppColors::neonGreen().name() : AppColors::textMuted().name()));
}

}  // namespace

// A plain QWidget subclass paints a style sheet background only with WA_StyledBackground set.
OrderBottomNav::OrderBottomNav(QWidget *parent) : QWidget(parent) {
    // A layer of its own: the bubble's pulse repaints the bar only.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("orderTaking.bottomNav"));
    setStyleSheet(QStringLiteral("QWidget#orderTaking\\.bottomNav{background:white;border-top:1px solid %1;}")
                      .arg(AppColors::surfaceBorder().name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 6, 24, 10);
    menu_ = tabButton(QStringLiteral("MENU"), names::kOrderTabMenu, this);
    history_ = tabButton(QStringLiteral("HISTORY"), names::kOrderTabHistory, this);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    voice_ = new QPushButton(this);
    voice_->setObjectName(names::kOrderTabVoice);
    voice_->setFixedSize(60, 60);
    voice_->setCursor(Qt::PointingHandCursor);
    voiceLabel_ = new QLabel(QStringLiteral("VOICE ORDER"), this);
    voiceLabel_->setAlignment(Qt::AlignCenter);
    // The halo is built around the voice button, and it is the halo that goes into the layout
    // below.
    bubble_ = new PulseHalo(voice_, 8, 30, this);
    bubble_->setObjectName(QStringLiteral("orderTaking.voicePulse"));
    middle->addWidget(bubble_, 0, Qt::AlignHCenter);
    middle->addWidget(voiceLabel_);
    row->addWidget(menu_);
    row->addStretch(1);
    row->addLayout(middle);
    row->addStretch(1);
    row->addWidget(history_);
    connect(menu_, &QPushButton::clicked, this, [this] { emit tabRequested(0); });
    connect(history_, &QPushButton::clicked, this, [this] { emit tabRequested(2); });
    connect(voice_, &QPushButton::clicked, this, [this] {
        haptics::mediumImpact();
        emit tabRequested(1);
    });
    // Gives the bar its first look: the menu tab, with no recording.
    setState(0, false);
}

// Does nothing when neither value changed, so it can be called on each update without restarting
// the pulse. Both stored values begin at -1, which no real state equals, so the constructor's call
// always gets through.
void OrderBottomNav::setState(int tab, bool recording) {
    if (tab == tab_ && int(recording) == recording_) return;
    tab_ = tab;
    recording_ = int(recording);
    styleTab(menu_, tab == 0);
    styleTab(history_, tab == 2);
    const auto ink = [](bool on) { return on ? AppColors::neonGreen() : AppColors::textMuted(); };
    menu_->setIcon(Icon::icon(Icon::menu, ink(tab == 0), 18));
    history_->setIcon(Icon::icon(Icon::receiptLong, ink(tab == 2), 18));
    // The bubble follows the recording and not the tab: a running recording shows the red stop
    // sign on the other tabs too. Only the label below it follows the tab.
    voice_->setIcon(Icon::icon(recording ? Icon::stop : Icon::mic, Qt::white, 30));
    voice_->setIconSize(QSize(30, 30));
    // A radius of 30 is half the button's fixed 60 pixels and makes it a circle.
    voice_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:30px;"
                                         "font-size:24px;}")
                              .arg((recording ? AppColors::error() : AppColors::neonGreen()).name()));
    bubble_->setColor(recording ? AppColors::error() : AppColors::neonGreen());
    bubble_->setPulse(recording ? kBubbleRecordingHalfPeriodMs : kBubbleHalfPeriodMs);
    voiceLabel_->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:11px;font-weight:700;}")
                                   .arg((tab == 1 ? AppColors::neonGreen() : AppColors::textMuted()).name()));
}

}  // namespace features::waiter_tablet
