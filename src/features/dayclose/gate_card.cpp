#include "features/dayclose/gate_card.h"

#include "core/widgets/app_card.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/scroll_page.h"

#include <QVBoxLayout>

namespace features::dayclose {

AppCard *gateCard(QWidget *owner) {
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    // A gate is one card in the middle of the page, narrower than a page's column.
    auto *scroll = new ScrollPage(nullptr, 460);
    scroll->widget()->setProperty("page", true);
    scroll->setPageMargins(QMargins(20, 24, 20, 24));
    outer->addWidget(scroll);
    QVBoxLayout *column = scroll->column();
    column->addStretch(1);
    auto *card = new AppCard(nullptr, 24);
    column->addWidget(card);
    column->addStretch(1);
    // A message that stays (a settled bill's) never covers the gate's buttons.
    SnackBarHost::keepClear(card);
    return card;
}

}  // namespace features::dayclose
