#include "core/widgets/snack_bar.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/modal_route.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QStyle>

SnackBar::SnackBar(QWidget *parent)
    : QFrame(parent),
      icon_(Icon::label(Icon::info, AppColors::neonGreen(), 22, this)),
      text_(styledLabel(QString(), AppTypography::bodyMedium(), this)),
      action_(new QPushButton(this)) {
    setObjectName(QStringLiteral("snackBar"));
    text_->setObjectName(QStringLiteral("snackBar.text"));
    text_->setWordWrap(true);
    action_->setObjectName(QStringLiteral("snackBar.action"));
    action_->setCursor(Qt::PointingHandCursor);
    action_->setFont(AppTypography::button().font());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(8);
    icon_->setObjectName(QStringLiteral("snackBar.icon"));
    icon_->hide();
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    row->addWidget(action_);
    connect(action_, &QPushButton::clicked, this, &SnackBar::actionPressed);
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
    action_->setVisible(message.action && !message.actionLabel.isEmpty());
    static const char *const tones[] = {"normal", "warning", "error"};
    setProperty("tone", QString::fromLatin1(tones[int(message.tone)]));
    repolish(this);
}

SnackBarHost::SnackBarHost(QWidget *window) : QObject(window), window_(window), bar_(new SnackBar(window)) {
    bar_->hide();
    window->installEventFilter(this);
    connect(bar_, &SnackBar::actionPressed, this, [this] {
        auto action = action_;
        hideCurrent();
        if (action) action();
    });
}

SnackBarHost *SnackBarHost::of(QWidget *from) {
    if (!from) return nullptr;
    QWidget *window = from->window();
    // A window's own host only: a dialog window below it has its own.
    auto *host = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly);
    return host ? host : new SnackBarHost(window);
}

void showSnackBar(QWidget *from, SnackBarMessage message) {
    if (SnackBarHost *host = SnackBarHost::of(from)) host->show(std::move(message));
}

SnackBarHost::~SnackBarHost() {
    if (timer_) Clock::instance().cancel(timer_);
}

void SnackBarHost::show(SnackBarMessage message) {
    queue_.push_back(std::move(message));
    if (!showing_) next();
}

void SnackBarHost::hideCurrent() {
    if (timer_) Clock::instance().cancel(timer_);
    timer_ = 0;
    showing_ = false;
    action_ = nullptr;
    bar_->hide();
    if (!queue_.empty()) next();
}

void SnackBarHost::clear() {
    queue_.clear();
    hideCurrent();
}

void SnackBarHost::next() {
    SnackBarMessage message = std::move(queue_.front());
    queue_.pop_front();
    showing_ = true;
    action_ = message.action;
    bar_->present(message);
    place();
    bar_->show();
    bar_->raise();
    QPointer<SnackBarHost> self(this);
    timer_ = Clock::instance().schedule(message.durationMs, [self] {
        if (!self) return;
        self->timer_ = 0;
        self->hideCurrent();
    });
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void SnackBarHost::setBottomInset(int pixels) {
    if (pixels == bottomInset_) return;
    bottomInset_ = pixels;
    place();
}

void SnackBarHost::place() {
    const int width = std::max(std::min(window_->width() - 32, 560), 0);
    bar_->setFixedWidth(width);
    bar_->adjustSize();
    QRect at((window_->width() - bar_->width()) / 2, window_->height() - bar_->height() - 24 - bottomInset_,
             bar_->width(), bar_->height());
    // Shown over an open sheet or dialog, the bar stands above its surface where there is room,
    // so that it never hides the buttons a person is about to tap (a new order's ACCEPT).
    const auto *overlays = window_->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly);
    if (const auto *modal = overlays ? qobject_cast<const ModalRoute *>(overlays->top()) : nullptr) {
        const QRect surface(modal->surface()->mapTo(window_, QPoint()), modal->surface()->size());
        if (at.intersects(surface) && surface.top() - 8 - at.height() >= 8) at.moveBottom(surface.top() - 9);
    }
    bar_->move(at.topLeft());
}
