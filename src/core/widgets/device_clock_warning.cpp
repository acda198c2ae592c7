/*
 * Shows the warning text of the current region in a bordered row, or takes up no room when that
 * text is empty. refresh() does all of it: it reads the text, styles the row on first need, then
 * sets its visibility and the widget's size limits. It runs in the constructor and at each show
 * event, so a caller needs it only for a change while the widget stays on screen.
 */
#include "core/widgets/device_clock_warning.h"

#include "core/region/current/current_region.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/widgets/wrapping_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DeviceClockWarning::DeviceClockWarning(QWidget *parent) : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    row_ = new QFrame(this);
    row_->setObjectName(QStringLiteral("deviceClockWarning"));
    auto *line = new QHBoxLayout(row_);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(8);
    line->addWidget(Icon::label(Icon::schedule, AppColors::error(), 16, row_), 0, Qt::AlignTop);

    text_ = new WrappingLabel(QString(), row_);
    text_->setObjectName(QStringLiteral("deviceClockWarningText"));
    line->addWidget(text_, 1);

    outer->addWidget(row_);
    refresh();
}

void DeviceClockWarning::refresh() {
    const QString warning = region::current().deviceClockWarningText();
    text_->setText(warning);
    // Mostly there is nothing to warn of: the look is given when the warning first shows.
    if (!warning.isEmpty() && row_->styleSheet().isEmpty()) {
        row_->setStyleSheet(QStringLiteral("QFrame#deviceClockWarning { background: %1; border: 1px solid %2;"
                                           " border-radius: 8px; }")
                                .arg(cssColor(tinted(AppColors::error(), 0x1A)), cssColor(tinted(AppColors::error(), 0x55))));
        text_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent; border: none;")
                                 .arg(cssColor(AppColors::error())));
    }
    // A row never hidden shows with its parent; showing it here would lay it out before it has
    // its place.
    if (row_->isHidden() != warning.isEmpty()) row_->setVisible(!warning.isEmpty());
    if (warning.isEmpty()) {
        setFixedSize(0, 0);
    } else {
        // setFixedSize(0, 0) set both the minimum and the maximum, so both must be released before
        // the row can grow again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void DeviceClockWarning::showEvent(QShowEvent *event) {
    refresh();
    QWidget::showEvent(event);
}

