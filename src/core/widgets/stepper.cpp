/*
 * Keeps a whole number within fixed bounds and shows it between two buttons. Button presses and
 * calls from code both go through setValue, which clamps, stores, gives the haptic, redraws and
 * then signals. The constructor sets the first value directly, so no signal or haptic comes from
 * it.
 */
#include "core/widgets/stepper.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

Stepper::Stepper(int minimum, int maximum, int value, QWidget *parent)
    : QFrame(parent),
      minimum_(minimum),
      maximum_(std::max(minimum, maximum)),
      value_(std::clamp(value, minimum_, maximum_)),
      minus_(new QPushButton(this)),
      label_(new QLabel(this)),
      plus_(new QPushButton(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(32);
    label_->setTextFormat(Qt::PlainText);
    minus_->setObjectName(QStringLiteral("stepper.minus"));
    plus_->setObjectName(QStringLiteral("stepper.plus"));
    label_->setObjectName(QStringLiteral("stepper.value"));
    minus_->setAccessibleName(QStringLiteral("Less"));
    plus_->setAccessibleName(QStringLiteral("More"));
    minus_->setIcon(Icon::icon(Icon::remove, AppColors::neonGreen(), 22));
    plus_->setIcon(Icon::icon(Icon::add, AppColors::neonGreen(), 22));
    for (QPushButton *b : {minus_, plus_}) {
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
    }
    row->addWidget(minus_);
    row->addWidget(label_);
    row->addWidget(plus_);
    connect(minus_, &QPushButton::clicked, this, [this] { setValue(value_ - step_); });
    connect(plus_, &QPushButton::clicked, this, [this] { setValue(value_ + step_); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

void Stepper::setValue(int value) {
    // With bounds 1 to 10, a step of 5 and a value of 8, plus asks for 13 and gets 10.
    const int next = std::clamp(value, minimum_, maximum_);
    // No change means no haptic and no signal, so a listener that sets the same value back does
    // not start a loop.
    if (next == value_) return;
    value_ = next;
    haptics::selectionClick();
    // Done before the signal, so listeners find the label and buttons already up to date.
    refresh();
    emit valueChanged(value_);
}

void Stepper::refresh() {
    label_->setText(QString::number(value_));
    minus_->setEnabled(value_ > minimum_);
    plus_->setEnabled(value_ < maximum_);
}
