/*
 * Builds the purchases screen as a tab bar over a stack of four pages and lets a sideways drag
 * over the pages change the tab. The tab bar holds the chosen index and drives the stack through
 * its change signal, so a swipe sets the bar and leaves the stack to follow. Presses are seen
 * through an application-wide event filter that passes them on, so lists and buttons still get
 * their clicks.
 */
#include "features/purchases/purchases_screen.h"

#include "core/router/screen_builders.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/floating_action.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/purchases/object_names.h"
#include "features/purchases/purchase_entry_screen.h"
#include "features/purchases/purchase_list_tab.h"
#include "features/purchases/purchase_summary_tabs.h"
#include "features/purchases/purchase_tabs_model.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace features::purchases {

namespace {

// Measured on the screen widget in pixels: 559 gets the phone look, 560 the wide one.
constexpr int kNarrowBelow = 560;

}  // namespace

PurchasesScreen::PurchasesScreen(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::purchases);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageBar(QStringLiteral("Purchases"), names::purchases));
    tabs_ = new QTabBar;
    tabs_->setObjectName(names::tabs);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    // The labels must stand in the order the pages are added below, since index alone joins a tab
    // to its page.
    for (const char *label : {"PURCHASES", "MONTHLY", "SUPPLIER DUE", "ITEM RATES"}) tabs_->addTab(QString::fromLatin1(label));
    // The tabs and their pages stand in the page column, each page scrolling on its own.
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(tabs_);
    pages_ = new QStackedWidget;
    pages_->addWidget(new PurchaseListTab(container));
    pages_->addWidget(new MonthlyReportTab(container));
    pages_->addWidget(new SupplierDueTab(container));
    pages_->addWidget(new ItemRatesTab(container));
    bodyColumn->addWidget(pages_, 1);
    column->addWidget(inPageColumn(body), 1);
    // Both already stand at index 0 here, so they agree before the first change.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    fitTabs();

    // The container is captured by reference, so it has to outlive the button.
    newPurchase_ = AppButton::primary(QStringLiteral("NEW PURCHASE"), [&container] { openPurchaseEntry(container); });
    newPurchase_->setObjectName(names::newPurchase);
    newPurchase_->setButtonIcon(Icon::icon(Icon::shoppingCart, AppColors::background(), 20));
    new FloatingAction(this, newPurchase_);
    // The pages' children (lists, cards, fields) get the presses first: watch them all.
    qApp->installEventFilter(this);
}

void PurchasesScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitTabs();
}

void PurchasesScreen::fitTabs() {
    // Qt's own tabs are small grey boxes: these are the app's, at touch height, the chosen one
    // underlined in the accent. On a phone the four labels only fit smaller and spread evenly.
    const bool narrow = width() < kNarrowBelow;
    // The property remembers the look last applied. It is not valid on the first call, so that
    // call styles the bar; later ones return early unless the width crosses the limit: 600 to 570
    // changes nothing, 570 to 550 restyles.
    if (tabs_->property("narrow").isValid() && tabs_->property("narrow").toBool() == narrow) return;
    tabs_->setProperty("narrow", narrow);
    tabs_->setExpanding(narrow);
    // The first arg call fills %1 to %3 with colours; the next two take the lowest numbers left,
    // %4 for the padding and %5 for the font size.
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 44px; padding: 0 %4px; background: transparent;"
                                        " border: none; border-bottom: 2px solid %1; color: %2; font-weight: 600;"
                                        " font-size: %5px; }"
                                        "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %3; }")
                             .arg(cssColor(AppColors::surfaceBorder()), cssColor(AppColors::textSecondary()),
                                  cssColor(AppColors::neonGreen()))
                             .arg(narrow ? 6 : 14)
                             .arg(narrow ? 12 : 14));
}

bool PurchasesScreen::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // The filter sees events from the whole application, so this cheap test comes first.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != pages_ && !pages_->isAncestorOf(widget))) return false;
    // Press and release may reach different children, so only global positions can be compared.
    const QPointF at = static_cast<QMouseEvent *>(event)->globalPosition();
    if (type == QEvent::MouseButtonPress) {
        if (!pressedAt_) pressedAt_ = at;  // once, though the press may reach several widgets
        return false;
    }
    if (!pressedAt_) return false;
    const QPointF moved = at - *pressedAt_;
    // Cleared on the first release, so the same release passed up to a parent widget is not taken
    // for a second swipe.
    pressedAt_.reset();
    const int next = tabAfterSwipe(tabs_->currentIndex(), tabs_->count(), moved.x(), moved.y());
    if (next != tabs_->currentIndex()) tabs_->setCurrentIndex(next);
    return false;
}

void registerPurchasesPages() {
    registerScreen(QStringLiteral("/purchases"), [](const Location &, state::ProviderContainer &container) {
        return new PurchasesScreen(container);
    });
}

}  // namespace features::purchases
