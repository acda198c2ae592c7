/*
 * Covers a parent widget while work runs. The overlay is created hidden, and showStatus() sizes,
 * raises and focuses it until clear() hides it again. An event filter on the parent keeps the size
 * in step, since the overlay is in no layout that would do so.
 */
#include "features/businesses/widgets/busy_overlay.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::businesses {

BusyOverlay::BusyOverlay(const QString &objectName, QWidget *parent) : QWidget(parent) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *spinner = new Spinner(32, this);
    spinner->setColor(AppColors::background());
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    status_ = styledLabel(QString(), AppTypography::bodyLarge(), this);
    status_->setObjectName(objectName + QStringLiteral(".status"));
    status_->setTextFormat(Qt::PlainText);  // carries a business's name
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::background())));
    column->addWidget(status_);
    column->addStretch(1);
    // The parent must not be null: it is used here and again for the geometry.
    parent->installEventFilter(this);
    hide();
}

void BusyOverlay::showStatus(const QString &status) {
    status_->setText(status);
    setGeometry(parentWidget()->rect());
    // Brings the cover above sibling widgets that were added after it.
    raise();
    show();
    // Takes the keyboard focus from the control beneath, which would otherwise go on receiving
    // keys.
    setFocus();
}

void BusyOverlay::clear() {
    hide();
}

QString BusyOverlay::status() const {
    // isVisible() is also false while a parent is hidden, so the status is empty then too.
    return isVisible() ? status_->text() : QString();
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The event is only observed; the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::scrim());
}

}  // namespace features::businesses
