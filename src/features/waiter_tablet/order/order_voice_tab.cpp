/*
 * Lets the waiter record a voice note for the kitchen, listen to it, discard it or send it along
 * with the order. Taps go to the controller, whose changed signal brings control back to
 * refresh(), and that redraws everything from voiceTabView() and the controller's state. The
 * widget therefore holds no recording state of its own. Sending opens the cart review sheet, and
 * the controller is told once that sheet has closed.
 */
#include "features/waiter_tablet/order/order_voice_tab.h"

#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/cart_review_sheet.h"
#include "features/waiter_tablet/order/voice_services.h"
#include "features/waiter_tablet/order/voice_tab_model.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace features::waiter_tablet {

// 22 red bars sized by the input level, with a little randomness per redraw.
class VoiceLevelMeter : public QWidget {
    Q_OBJECT
public:
    // The fixed height keeps the space reserved while nothing is drawn, so the microphone below
    // does not jump when recording starts.
    explicit VoiceLevelMeter(QWidget *parent) : QWidget(parent) { setFixedHeight(40); }
    // An empty level means there is nothing to measure, and the next paint leaves the meter blank.
    void setLevel(std::optional<double> levelDb) {
        level_ = levelDb;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!level_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::error());
        const double level = meterLevel(*level_);
        constexpr int bars = 22, width = 3, gap = 2;
        // 22 bars of 3 pixels and 21 gaps of 2 make 66 + 42 = 108 pixels. In a meter 300 pixels
        // wide the first bar starts at (300 - 108) / 2 = 96.
        const int total = bars * width + (bars - 1) * gap;
        int x = (this->width() - total) / 2;
        // The bars' jitter follows the level, so one level always draws the same bars.
        QRandomGenerator jitter(quint32(std::lround(level * 1'000'000)));
        for (int i = 0; i < bars; ++i) {
            const double u = jitter.generateDouble();
            const double h = barHeight(u, level);
            // Each bar is centred vertically: one 20 pixels high in the 40 pixel meter starts at
            // 10. The radius of 1.5 is half the bar's width, which rounds its ends fully.
            painter.drawRoundedRect(QRectF(x, (height() - h) / 2, width, h), 1.5, 1.5);
            x += width + gap;
        }
    }

private:
    std::optional<double> level_;
};

OrderVoiceTab::OrderVoiceTab(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), container_(container) {
    setObjectName(names::kVoiceTab);
    // Created before the buttons whose handlers call it, and owned by this tab as a child object.
    controller_ = new VoiceTabController(container, container.read(voiceServicesProvider), this);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(16, 8, 16, 8);

    auto *strip = new QHBoxLayout;
    strip->addWidget(iconLine(Icon::mic, QStringLiteral("VOICE NOTE FOR KITCHEN"), AppTypography::label(),
                              AppColors::neonGreen(), this));
    strip->addStretch(1);
    discard_ = new QPushButton(QStringLiteral("Discard"), this);
    discard_->setIcon(Icon::icon(Icon::deleteOutline, AppColors::error(), 18));
    discard_->setObjectName(names::kVoiceDiscard);
    discard_->setMinimumHeight(44);
    discard_->setFlat(true);
    // Does the same as the cross in the ready panel; both are visible only while a note is ready.
    connect(discard_, &QPushButton::clicked, this, [this] { controller_->discardReady(); });
    strip->addWidget(discard_);
    page->addLayout(strip);

    body_ = new QStackedWidget(this);
    auto *scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet; the scroll area takes ownership in setWidget() further down.
    auto *recorder = new QWidget;
    auto *column = new QVBoxLayout(recorder);
    column->setSpacing(12);
    flash_ = styledLabel(QString(), AppTypography::bodyMedium(), recorder);
    flash_->setObjectName(names::kVoiceFlash);
    flash_->setAlignment(Qt::AlignCenter);
    flash_->setWordWrap(true);
    column->addWidget(flash_);
    status_ = styledLabel(QString(), AppTypography::bodyLarge(), recorder);
    status_->setObjectName(names::kVoiceStatus);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    column->addWidget(status_);
    meter_ = new VoiceLevelMeter(recorder);
    column->addWidget(meter_);
    mic_ = new QLabel(recorder);
    mic_->setObjectName(names::kVoiceMic);
    mic_->setFixedSize(112, 112);
    mic_->setAlignment(Qt::AlignCenter);
    column->addWidget(mic_, 0, Qt::AlignHCenter);
    // A label has no clicked signal, so HandTap supplies the tap and the long press. What each one
    // does in the current state is left to the controller.
    HandTap::on(mic_, {.onTap = [this] { controller_->tapMic(); },
                       .onLongPress = [this] { controller_->longPressMic(); }});
    hint_ = styledLabel(QString(), AppTypography::bodySmall(), recorder);
    hint_->setObjectName(names::kVoiceHint);
    hint_->setAlignment(Qt::AlignCenter);
    column->addWidget(hint_);

    readyPanel_ = new QFrame(recorder);
    readyPanel_->setObjectName(QStringLiteral("voiceTab.ready"));
    // The escaped dot belongs to the object name set above, and selecting by that name keeps the
    // background off the labels inside.
    readyPanel_->setStyleSheet(QStringLiteral("QFrame#voiceTab\\.ready{background:%1;border-radius:14px;}")
                                   .arg(AppColors::surfaceLight().name()));
    auto *ready = new QHBoxLayout(readyPanel_);
    auto *play = new QPushButton(readyPanel_);
    play->setIcon(Icon::icon(Icon::playArrow, AppColors::neonGreen(), 24));
    play->setIconSize(QSize(24, 24));
    play->setObjectName(names::kVoicePreview);
    play->setFixedSize(44, 44);
    connect(play, &QPushButton::clicked, this, [this] { controller_->preview(); });
    ready->addWidget(play);
    auto *readyTexts = new QVBoxLayout;
    readyTitle_ = styledLabel(QString(), AppTypography::label(), readyPanel_);
    readyTexts->addWidget(readyTitle_);
    readyTexts->addWidget(styledLabel(QStringLiteral("Will send to kitchen with your next order"),
                                      AppTypography::bodySmall(), readyPanel_));
    ready->addLayout(readyTexts, 1);
    auto *closeReady = new QPushButton(readyPanel_);
    closeReady->setIcon(Icon::icon(Icon::close, AppColors::textSecondary(), 20));
    closeReady->setFixedSize(44, 44);
    closeReady->setToolTip(QStringLiteral("Discard voice note"));
    connect(closeReady, &QPushButton::clicked, this, [this] { controller_->discardReady(); });
    ready->addWidget(closeReady);
    column->addWidget(readyPanel_);
    // Created without a parent; adding it to the column makes it a child of the recorder page.
    send_ = withIcon(AppButton::primary(QStringLiteral("SEND TO KITCHEN"), [this] { sendToKitchen(); }), Icon::send);
    send_->setObjectName(names::kVoiceSend);
    column->addWidget(send_);

    help_ = new QWidget(recorder);
    auto *help = new QVBoxLayout(help_);
    help->addWidget(styledLabel(QStringLiteral("Speak special instructions for the kitchen"), AppTypography::label(), help_));
    // These phrases are only for reading: the labels have no tap handler.
    for (const QString &example : {QStringLiteral("Chicken rice kaaram konjam podunga, kid kku, quick-a"),
                                   QStringLiteral("Less salt for table 5, customer is on diet"),
                                   QStringLiteral("Make biryani extra spicy and serve with raita")}) {
        QLabel *line = styledLabel(QStringLiteral("\"%1\"").arg(example), AppTypography::bodySmall(), help_);
        line->setStyleSheet(QStringLiteral("font-style:italic;"));
        line->setWordWrap(true);
        help->addWidget(line);
    }
    auto *infoRow = new QHBoxLayout;
    infoRow->setSpacing(6);
    // Top alignment keeps the icon beside the first line when the text wraps.
    infoRow->addWidget(Icon::label(Icon::info, AppColors::textSecondary(), 16, help_), 0, Qt::AlignTop);
    QLabel *info = styledLabel(QStringLiteral("Voice note plays in the kitchen alongside the order. Auto-deletes after "
                                              "the order is completed."),
                               AppTypography::bodySmall(), help_);
    info->setWordWrap(true);
    infoRow->addWidget(info, 1);
    help->addLayout(infoRow);
    column->addWidget(help_);
    column->addStretch(1);
    // Called after the column is filled, because Qt needs the layout in place before the widget is
    // handed to the scroll area.
    scroll->setWidget(recorder);
    // Becomes page 0, and the error view added later becomes page 1; refresh() selects them by
    // these numbers.
    body_->addWidget(scroll);

    auto *errorView = new QWidget(body_);
    errorView->setObjectName(names::kVoiceError);
    auto *errors = new QVBoxLayout(errorView);
    errors->addStretch(1);
    errors->addWidget(Icon::label(Icon::micOff, AppColors::textMuted(), 48, errorView), 0, Qt::AlignHCenter);
    QLabel *unavailable =
        styledLabel(QStringLiteral("Voice notes unavailable"), AppTypography::headingSmall(), errorView);
    unavailable->setAlignment(Qt::AlignCenter);
    errors->addWidget(unavailable);
    errorText_ = styledLabel(QString(), AppTypography::bodyMedium(), errorView);
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    errors->addWidget(errorText_);
    // The services are read again at the time of the tap, and the button shows only when the view
    // asks for it.
    openSettings_ = AppButton::outlined(QStringLiteral("OPEN SETTINGS"), [this] {
        container_.read(voiceServicesProvider).permission->openSettings();
    });
    openSettings_->setObjectName(names::kVoiceOpenSettings);
    errors->addWidget(openSettings_, 0, Qt::AlignHCenter);
    AppButton *tryAgain = AppButton::primary(QStringLiteral("Try again"), [this] { controller_->tryAgain(); });
    tryAgain->setObjectName(names::kVoiceTryAgain);
    errors->addWidget(tryAgain, 0, Qt::AlignHCenter);
    // Twice the stretch of the one at the top, so the message sits above the middle: of 300 spare
    // pixels, 100 go above and 200 below.
    errors->addStretch(2);
    body_->addWidget(errorView);
    page->addWidget(body_, 1);

    // Connected once all the widgets exist, since refresh() writes to them unchecked. The direct
    // call below draws the starting state, which no signal has announced yet.
    connect(controller_, &VoiceTabController::changed, this, [this] { refresh(); });
    // Passes the controller's signal on unchanged; the order screen uses it to mark recording on
    // the bottom bar.
    connect(controller_, &VoiceTabController::recordingChanged, this, &OrderVoiceTab::recordingChanged);
    refresh();
}

// The controller is a child object, destroyed only after this body has run, so it can still be
// called here. The labels are also still alive should leave() cause one more refresh().
OrderVoiceTab::~OrderVoiceTab() {
    controller_->leave();
}

// The order screen calls this on every tab switch, so false can arrive several times in a row, for
// example when going from the menu to the history.
void OrderVoiceTab::setActive(bool active) {
    controller_->setActive(active);
}

// Sets every changing part on each call, so no step depends on what was shown before. The
// recording state decides the extras: the meter has a level only while recording, the help shows
// only when idle, and the ready panel, Discard and SEND TO KITCHEN show only when a note is ready.
void OrderVoiceTab::refresh() {
    const VoiceTabView view = voiceTabView(*controller_);
    discard_->setVisible(controller_->recState() == RecState::ready);
    body_->setCurrentIndex(view.errorView ? 1 : 0);
    errorText_->setText(view.errorText);
    openSettings_->setVisible(view.openSettings);
    flash_->setVisible(!view.flash.isEmpty());
    flash_->setText(view.flash);
    flash_->setStyleSheet(QStringLiteral("color:%1;").arg(
        (controller_->flashIsError() ? AppColors::error() : AppColors::neonGreen()).name()));
    status_->setText(view.status);
    // The controller's level is passed on only while recording; in other states the empty value
    // blanks the meter, so an old level does not linger.
    meter_->setLevel(controller_->recState() == RecState::recording ? std::optional<double>(controller_->levelDb())
                                                                    : std::nullopt);
    const bool recording = controller_->recState() == RecState::recording;
    mic_->setText(Icon::glyph(view.micIcon));
    const QColor ring = tinted(AppColors::error(), 0x55);
    // The radius of 56 is half of the label's fixed 112 pixels, giving a circle. The 6 pixel ring
    // shown while recording is drawn inside that size, so the layout does not shift. Passing the
    // three values in one arg() call replaces them in a single pass.
    mic_->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border:%2;border-radius:56px;%3}")
                            .arg((recording ? AppColors::error() : AppColors::neonGreen()).name(),
                                 recording ? QStringLiteral("6px solid %1").arg(cssColor(ring)) : QStringLiteral("none"),
                                 Icon::css(48)));
    hint_->setText(view.hint);
    readyPanel_->setVisible(controller_->recState() == RecState::ready);
    readyTitle_->setText(view.readyTitle);
    send_->setVisible(controller_->recState() == RecState::ready);
    help_->setVisible(controller_->recState() == RecState::idle);
}

// Sends nothing itself: it opens the cart review for the table and seat in the shared order
// context, which the order screen fills in when it is entered. The wait for the sheet runs as a
// task, so the tab stays responsive meanwhile.
void OrderVoiceTab::sendToKitchen() {
    haptics::mediumImpact();
    const OrderContext context = container_.read(orderContextProvider);
    CartReviewSheet *review = CartReviewSheet::open(this, container_, context.tableNumber, context.seatNumber);
    widgets::start(this, QStringLiteral("Waiter"), [this, review]() -> QCoro::Task<> {
        // The sheet is a parameter and not a capture, because a coroutine copies its parameters
        // into its own frame while captures stay in the lambda object. The result is held in a
        // local for the same reason: it must live across the suspension.
        auto closing = [](CartReviewSheet *sheet) -> QCoro::Task<> {
            RouteResult closed = sheet->result();
            co_await closed;
        }(review);
        co_await widgets::bound(this, std::move(closing));
        // Runs only after the sheet has closed. The result is not looked at, so the controller
        // gets the same call whether the order was sent or the sheet was just dismissed.
        controller_->reviewClosed();
    });
}

}  // namespace features::waiter_tablet

#include "order_voice_tab.moc"
