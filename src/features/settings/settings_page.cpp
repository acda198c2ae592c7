/*
 * Builds the common frame of the settings pages: a fixed bar with the back button, title and
 * actions above a scrolling column. installPage() puts the frame into a screen, which then fills
 * column() and adds its buttons through addAction(). The back button ends in closePage(), which
 * looks up the route around the page.
 */
#include "features/settings/settings_page.h"

#include "core/theme/app_typography.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/route.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

// The title and the actions row start without a parent; adding them to the bar's row below gives
// them their place in the widget tree.
SettingsPage::SettingsPage(const QString &title, QWidget *parent)
    : QWidget(parent), title_(new ElidedLabel(title)), actions_(new QHBoxLayout),
      column_(nullptr) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("settingsPage.bar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 6, 20, 6);
    // The one back control of a pushed page, as the page bar's.
    auto *back = new IconButton(Icon::arrowBack, QStringLiteral("Back"), [this] { closePage(this); });
    back->setObjectName(QStringLiteral("settingsPage.back"));
    barRow->addWidget(back);
    barRow->addSpacing(4);
    // The title gives way to the back arrow and the actions on a phone, cut with an ellipsis.
    applyTextStyle(title_, AppTypography::headingMedium());
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barRow->addWidget(title_, 1);
    actions_->setSpacing(8);
    barRow->addLayout(actions_);
    outer->addWidget(bar);
    outer->addWidget(dividerLine());

    auto *scroll = new ScrollPage;
    scroll->setPageMargins(QMargins(16, 16, 16, 24));
    column_ = scroll->column();
    outer->addWidget(scroll, 1);
}

void SettingsPage::addAction(QWidget *action) {
    actions_->addWidget(action);
}

SettingsPage *installPage(QWidget *screen, const QString &title) {
    auto *page = new SettingsPage(title, screen);
    // The layout is set on `screen` itself, so the screen must not have one of its own already.
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    return page;
}

void closePage(QWidget *widget) {
    // Does nothing when the widget is in no route or its route is on no stack, for example a page
    // shown on its own.
    if (Route *route = Route::of(widget); route && route->stack()) route->close();
}

QLabel *helpText(const QString &text) {
    return wrappedLabel(text, AppTypography::bodySmall(), QStringLiteral("secondary"));
}

}  // namespace features::settings
