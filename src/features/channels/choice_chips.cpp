/*
 * Lays out one checkable chip per label in an exclusive button group, whose button ids are the
 * label indexes. That lets a click, chip() and setSelectedIndex() all speak of the same index.
 */
#include "features/channels/choice_chips.h"

#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"

#include <QButtonGroup>

namespace features::channels {

ChoiceChips::ChoiceChips(const QStringList &labels, QWidget *parent) : QWidget(parent), group_(new QButtonGroup(this)) {
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    group_->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new Chip(labels.at(i), std::nullopt, this);
        group_->addButton(chip, i);
        flow->addWidget(chip);
    }
    if (Chip *first = chip(0)) first->setChecked(true);
    // idClicked answers clicks, not setChecked, so selecting a chip from code does not emit
    // selected.
    connect(group_, &QButtonGroup::idClicked, this, &ChoiceChips::selected);
}

Chip *ChoiceChips::chip(int index) const {
    return static_cast<Chip *>(group_->button(index));
}

void ChoiceChips::setSelectedIndex(int index) {
    if (Chip *c = chip(index)) c->setChecked(true);
}

}  // namespace features::channels
