/*
 * Lays out one chip per label in an exclusive button group, using the label's index as the
 * button's id. The id links chip(), setSelectedIndex() and the selected() signal.
 */
#include "core/widgets/chip_wrap.h"

#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"

#include <QButtonGroup>

namespace widgets {

ChipWrap::ChipWrap(const QStringList &labels, QWidget *parent) : QWidget(parent), group_(new QButtonGroup(this)) {
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    group_->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new Chip(labels.at(i), std::nullopt, this);
        group_->addButton(chip, i);
        flow->addWidget(chip);
    }
    // With no labels there is no chip 0, and nothing is selected.
    if (Chip *first = chip(0)) first->setChecked(true);
    // Clicks emit idClicked, setChecked() does not, so selecting from code stays silent.
    connect(group_, &QButtonGroup::idClicked, this, &ChipWrap::selected);
}

Chip *ChipWrap::chip(int index) const {
    return static_cast<Chip *>(group_->button(index));
}

int ChipWrap::count() const {
    return int(group_->buttons().size());
}

void ChipWrap::setSelectedIndex(int index) {
    // Any index without a chip, not just -1, falls through to clearing the selection.
    if (Chip *c = chip(index)) {
        c->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button: let go of it to show none.
    group_->setExclusive(false);
    for (QAbstractButton *b : group_->buttons()) b->setChecked(false);
    group_->setExclusive(true);
}

}  // namespace widgets
