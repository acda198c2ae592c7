/*
 * Builds a row of checkable buttons in a button group whose ids are the label positions, so an
 * index and a group id are the same number. A click plays the haptic and then emits
 * currentChanged. The group's checked button is the only record of the choice.
 */
#include "core/widgets/segmented_switch.h"

#include "core/sound/haptics.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedSwitch::SegmentedSwitch(const QStringList &labels, QWidget *parent)
    : QFrame(parent), group_(new QButtonGroup(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels[i], this);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group_->addButton(button, i);
        row->addWidget(button, 1);
    }
    if (!labels.isEmpty()) group_->button(0)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        haptics::selectionClick();
        emit currentChanged(id);
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SegmentedSwitch::currentIndex() const {
    // Gives -1 when no segment is checked, as with an empty label list.
    return group_->checkedId();
}

void SegmentedSwitch::setCurrentIndex(int index) {
    // Checking a button from code raises no idClicked, so currentChanged is not emitted here; an
    // index without a button is ignored.
    if (QAbstractButton *b = group_->button(index)) b->setChecked(true);
}

QPushButton *SegmentedSwitch::segment(int index) const {
    return static_cast<QPushButton *>(group_->button(index));
}
