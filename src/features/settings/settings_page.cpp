#include "features/settings/settings_page.h"

#include "core/theme/app_typography.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::settings {

SettingsPage::SettingsPage(const QString &title, QWidget *parent)
    : QWidget(parent), title_(new ElidedLabel(title)), actions_(new QHBoxLayout),
      column_(new QVBoxLayout) {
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

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 16, 16, 24);
    auto *holder = new QWidget;
    holder->setMaximumWidth(720);
    column_->setParent(nullptr);
    holder->setLayout(column_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    centre->addStretch(0);
    centre->addWidget(holder, 1);
    centre->addStretch(0);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

void SettingsPage::addAction(QWidget *action) {
    actions_->addWidget(action);
}

SettingsPage *installPage(QWidget *screen, const QString &title) {
    auto *page = new SettingsPage(title, screen);
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    return page;
}

QLabel *sectionLabel(const QString &text) {
    QLabel *label = styledLabel(text, AppTypography::label());
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

void closePage(QWidget *widget) {
    if (Route *route = Route::of(widget); route && route->stack()) route->close();
}

QLabel *helpText(const QString &text) {
    QLabel *label = styledLabel(text, AppTypography::bodySmall());
    label->setWordWrap(true);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

}  // namespace features::settings
