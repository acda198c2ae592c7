/*
 * Lays out a row above a divider line: the back button, the title with the stretch that takes the
 * spare width, then a nested layout that addAction fills from left to right. Closing goes through
 * the enclosing Route, which ends the page with an empty answer.
 */
#include "core/widgets/page_bar.h"

#include "core/theme/app_typography.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageBar::PageBar(const QString &title, const QString &name, QWidget *parent)
    : QWidget(parent), title_(styledLabel(title, AppTypography::headingMedium())), actions_(new QHBoxLayout) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 6, 12, 6);
    auto *back = new IconButton(Icon::arrowBack, QStringLiteral("Back"), [this] {
        // The route is looked up on each tap, since the bar need not be inside one yet when it is
        // built. Outside a route, or in one with no stack, the tap does nothing.
        if (Route *route = Route::of(this); route && route->stack()) route->close();
    });
    back->setObjectName(name + QStringLiteral(".back"));
    title_->setObjectName(name + QStringLiteral(".title"));
    // Ignored leaves the label's own width hint out of the layout; without it a long title would
    // push the row wider.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    actions_->setSpacing(8);
    row->addWidget(back);
    row->addSpacing(4);
    row->addWidget(title_, 1);
    row->addLayout(actions_);
    column->addLayout(row);
    column->addWidget(dividerLine());
}

void PageBar::addAction(QWidget *action) {
    actions_->addWidget(action);
}
