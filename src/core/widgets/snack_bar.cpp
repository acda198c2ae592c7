/*
 * Queues messages for a window and shows them one after another in a single reused bar.
 * SnackBarHost::show puts a message in the queue; next takes the front one out, fills the bar,
 * places it and starts its timer. The timer, the close mark, the action and a long enough swipe
 * all end in hideCurrent, which goes on to next while messages wait. The place is worked out in
 * window coordinates from the window's size, the bottom inset and either the open modal's surface
 * or the marked areas. Event filters on these widgets lead to a new placement.
 */
#include "core/widgets/snack_bar.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/modal_route.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kGap = 8;             // between the bar and what it stands clear of
constexpr double kSwipeAway = 80;  // logical pixels sideways that close the bar

// The mark of an area the bars stand clear of.
constexpr char kKeptClear[] = "snackBarKeepsClear";

SnackBarHost *hostOfWindow(QWidget *window) {
    return window ? window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Places the bars of an area's window again when the area shows, hides, moves or changes size.
class KeptClearWatch : public QObject {
public:
    // The watch is a child of the area it filters, so it is deleted with it.
    explicit KeptClearWatch(QWidget *area) : QObject(area) { area->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
                // The window is looked up at each event, so an area that has moved to another
                // window reaches that window's host. No host is made here: without one there is no
                // bar to place.
                if (SnackBarHost *host = hostOfWindow(static_cast<QWidget *>(watched)->window())) host->placeSoon();
                break;
            default:
                break;
        }
        return false;
    }
};

// Where the bar stands clear of `areas` within `room`: where it is, else beside them at the same
// height, else above them; where it is when no place is clear.
QRect clearOf(const QRect &at, const std::vector<QRect> &areas, const QRect &room) {
    const auto meets = [&areas](const QRect &r) {
        QRect hit;
        for (const QRect &a : areas)
            if (r.intersects(a)) hit |= a;
        return hit;
    };
    const auto clear = [&](const QRect &r) { return room.contains(r) && meets(r).isNull(); };
    if (clear(at)) return at;
    const QRect hit = meets(at);
    if (hit.isNull()) return at;  // out of room only: nowhere better
    const int leftRoom = hit.left() - kGap - room.left();
    if (leftRoom >= at.width()) {
        QRect beside = at;
        beside.moveLeft(room.left() + (leftRoom - at.width()) / 2);
        if (clear(beside)) return beside;
    }
    const int rightRoom = room.right() - hit.right() - kGap;
    if (rightRoom >= at.width()) {
        QRect beside = at;
        beside.moveLeft(hit.right() + kGap + 1 + (rightRoom - at.width()) / 2);
        if (clear(beside)) return beside;
    }
    QRect up = at;
    // Moving up can run into a further area, so this repeats until nothing blocks or the bar
    // leaves the room. Each pass ends above the top of what it met, so the bar rises every time
    // and the loop ends. A block at y 500 puts the bar's last row at 491, leaving rows 492 to 499
    // free.
    for (QRect blocking = hit; !blocking.isNull() && up.top() >= room.top(); blocking = meets(up))
        up.moveBottom(blocking.top() - kGap - 1);
    return clear(up) ? up : at;
}

}  // namespace

SnackBar::SnackBar(QWidget *parent)
    : QFrame(parent),
      icon_(Icon::label(Icon::info, AppColors::neonGreen(), 22, this)),
      text_(styledLabel(QString(), AppTypography::bodyMedium(), this)),
      action_(new QPushButton(this)),
      close_(new IconButton(Icon::close, QStringLiteral("Dismiss"), {}, this)) {
    setObjectName(QStringLiteral("snackBar"));
    text_->setObjectName(QStringLiteral("snackBar.text"));
    text_->setWordWrap(true);
    action_->setObjectName(QStringLiteral("snackBar.action"));
    action_->setCursor(Qt::PointingHandCursor);
    action_->setFont(AppTypography::button().font());
    close_->setObjectName(QStringLiteral("snackBar.close"));
    close_->setGlyphSize(20);
    close_->setColour(AppColors::textSecondary());
    close_->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(8);
    icon_->setObjectName(QStringLiteral("snackBar.icon"));
    icon_->hide();
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    row->addWidget(action_);
    row->addWidget(close_);
    // The bar only reports presses; closing it and running the action are up to the host.
    connect(action_, &QPushButton::clicked, this, &SnackBar::actionPressed);
    connect(close_, &QAbstractButton::clicked, this, &SnackBar::closePressed);
}

void SnackBar::present(const SnackBarMessage &message) {
    text_->setText(message.text);
    if (message.icon) {
        const QColor colour = message.tone == SnackBarMessage::Tone::error     ? AppColors::error()
                              : message.tone == SnackBarMessage::Tone::warning ? AppColors::warning()
                                                                               : AppColors::neonGreen();
        icon_->setText(Icon::glyph(*message.icon));
        icon_->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                                 .arg(Icon::css(22), cssColor(colour)));
    }
    icon_->setVisible(message.icon.has_value());
    action_->setText(message.actionLabel);
    // A label without an action, or an action without a label, shows no button.
    action_->setVisible(message.action && !message.actionLabel.isEmpty());
    // The close mark is at touch size: the bar's own padding gives way to it.
    close_->setVisible(message.untilDismissed);
    const int pad = message.untilDismissed ? 4 : 12;
    layout()->setContentsMargins(16, pad, message.untilDismissed ? 4 : 8, pad);
    // Indexed by the enum's value, so the order must match SnackBarMessage::Tone.
    static const char *const tones[] = {"normal", "warning", "error"};
    setProperty("tone", QString::fromLatin1(tones[int(message.tone)]));
    // The tone property was set just before; a bar that is already polished would keep the look of
    // the previous message without this.
    repolish(this);
}

// The bar is a child of the window, not of the host, so its position is in the window's
// coordinates.
SnackBarHost::SnackBarHost(QWidget *window) : QObject(window), window_(window), bar_(new SnackBar(window)) {
    bar_->hide();
    window->installEventFilter(this);
    connect(bar_, &SnackBar::actionPressed, this, [this] {
        // Copied first, because hideCurrent clears action_ and may already load the next message's
        // action. Running it last also lets the action show a message of its own.
        auto action = action_;
        hideCurrent();
        if (action) action();
    });
    connect(bar_, &SnackBar::closePressed, this, &SnackBarHost::hideCurrent);
    // A swipe sideways, far enough either way, closes the bar.
    HandTap::on(bar_, {.onHorizontalDragStart = [this](QPointF) { swiped_ = 0; },
                       .onHorizontalDragUpdate = [this](double dx) { swiped_ += dx; },
                       .onHorizontalDragEnd =
                           [this] {
                               // The sum is signed, so moving back counts against the swipe: 100
                               // right and then 40 left gives 60 and the bar stays, while 85 left
                               // closes it.
                               if (std::abs(swiped_) >= kSwipeAway) hideCurrent();
                           }});
}

SnackBarHost *SnackBarHost::of(QWidget *from) {
    if (!from) return nullptr;
    QWidget *window = from->window();
    // A window's own host only: a dialog window below it has its own.
    SnackBarHost *host = hostOfWindow(window);
    return host ? host : new SnackBarHost(window);
}

void showSnackBar(QWidget *from, SnackBarMessage message) {
    if (SnackBarHost *host = SnackBarHost::of(from)) host->show(std::move(message));
}

void showSnackBarText(QWidget *from, const QString &text, int64_t durationMs, bool error) {
    SnackBarMessage message;
    message.text = text;
    message.durationMs = durationMs;
    if (error) message.tone = SnackBarMessage::Tone::error;
    showSnackBar(from, std::move(message));
}

void SnackBarHost::keepClear(QWidget *area) {
    // The property is both the mark place looks for and the guard against a second watch on the
    // same area.
    if (!area || area->property(kKeptClear).toBool()) return;
    area->setProperty(kKeptClear, true);
    new KeptClearWatch(area);
}

SnackBarHost::~SnackBarHost() {
    if (timer_) Clock::instance().cancel(timer_);
}

void SnackBarHost::show(SnackBarMessage message) {
    queue_.push_back(std::move(message));
    // While a timed message is up, the new one just waits; hideCurrent will fetch it.
    if (!showing_ || untilDismissed_) next();
}

void SnackBarHost::hideCurrent() {
    if (timer_) Clock::instance().cancel(timer_);
    timer_ = 0;
    // The state is reset before next runs, since next sets the same fields for the following
    // message.
    showing_ = false;
    untilDismissed_ = false;
    action_ = nullptr;
    bar_->hide();
    if (!queue_.empty()) next();
}

void SnackBarHost::clear() {
    // Emptied first, or hideCurrent would bring up the next waiting message.
    queue_.clear();
    hideCurrent();
}

// Needs a non-empty queue; both callers make sure of it. It may run while a message is still
// shown, so it drops any old timer, which would otherwise close the new message early.
void SnackBarHost::next() {
    if (timer_) Clock::instance().cancel(timer_);
    timer_ = 0;
    SnackBarMessage message = std::move(queue_.front());
    queue_.pop_front();
    showing_ = true;
    untilDismissed_ = message.untilDismissed;
    action_ = message.action;
    // Filled before it is placed, because the bar's height depends on its text and buttons.
    bar_->present(message);
    watchOverlays();
    place();
    bar_->show();
    bar_->raise();
    if (message.untilDismissed) return;
    QPointer<SnackBarHost> self(this);
    timer_ = Clock::instance().schedule(message.durationMs, [self] {
        if (!self) return;
        // This timer has fired, so its id is forgotten before hideCurrent would cancel it.
        self->timer_ = 0;
        self->hideCurrent();
    });
}

void SnackBarHost::watchOverlays() {
    auto *overlays = window_->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly);
    // Checked for each message, as the overlay host may appear later than this object. The filter
    // goes on once per overlay host, and the QPointer turns null when that one is deleted, so a
    // successor is picked up.
    if (!overlays || overlays == watchedOverlays_) return;
    watchedOverlays_ = overlays;
    overlays->installEventFilter(this);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    // A sheet that closes under a bar standing above it lets the bar down again.
    if (watched == watchedOverlays_ && (event->type() == QEvent::Hide || event->type() == QEvent::ChildRemoved))
        placeSoon();
    return QObject::eventFilter(watched, event);
}

void SnackBarHost::placeSoon() {
    // On the next turn: the change may come from a widget or a window in the middle of going.
    if (!showing_ || placing_) return;
    // Several changes in one turn, such as a move and a resize, lead to a single placement.
    placing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before placing, so that a change from now on can ask for another turn. The
            // bar may have closed in the meantime, hence the second look at showing_.
            placing_ = false;
            if (showing_) place();
        },
        Qt::QueuedConnection);
}

void SnackBarHost::setBottomInset(int pixels) {
    if (pixels == bottomInset_) return;
    bottomInset_ = pixels;
    place();
}

void SnackBarHost::place() {
    // At least 16 pixels stay free on each side, up to a width of 560: a window 400 wide gives a
    // bar of 368 at x 16.
    const int width = std::max(std::min(window_->width() - 32, 560), 0);
    // The width is fixed before adjustSize, so the height follows from the text wrapped at that
    // width.
    bar_->setFixedWidth(width);
    bar_->adjustSize();
    QRect at((window_->width() - bar_->width()) / 2, window_->height() - bar_->height() - 24 - bottomInset_,
             bar_->width(), bar_->height());
    // Shown over an open sheet or dialog, the bar stands above its surface where there is room,
    // so that it never hides the buttons a person is about to tap (a new order's ACCEPT).
    const auto *overlays = window_->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly);
    if (const auto *modal = overlays ? qobject_cast<const ModalRoute *>(overlays->top()) : nullptr) {
        const QRect surface(modal->surface()->mapTo(window_, QPoint()), modal->surface()->size());
        // For a surface top at 600 and a bar 48 high, 600 - 8 - 48 = 544 is enough room, and the
        // bar takes rows 544 to 591 with 8 pixels free below. With less than 8 pixels left above,
        // it stays over the surface.
        if (at.intersects(surface) && surface.top() - 8 - at.height() >= 8) at.moveBottom(surface.top() - 9);
    } else {
        std::vector<QRect> areas;
        // The search also finds widgets inside child dialogs, which are windows of their own; the
        // window() test leaves them out.
        for (const QWidget *area : window_->findChildren<QWidget *>())
            if (area->isVisible() && area->property(kKeptClear).toBool() && area->window() == window_)
                areas.emplace_back(area->mapTo(window_, QPoint()), area->size());
        at = clearOf(at, areas, window_->rect().adjusted(kGap, kGap, -kGap, -kGap));
    }
    bar_->move(at.topLeft());
}
