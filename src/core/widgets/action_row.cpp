/*
 * Puts a stretch before the widgets; the returned row has no parent yet.
 */
#include "core/widgets/action_row.h"

#include <QHBoxLayout>

QHBoxLayout *actionRow(std::initializer_list<QWidget *> actions) {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget *action : actions) row->addWidget(action);
    return row;
}
