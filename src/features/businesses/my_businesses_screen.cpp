/*
 * Shows the account's businesses as a full page, from which the user can switch, add one or get a
 * pairing code for a Windows device. refresh() fills the list through fillBusinessList and adds
 * the lead and action cards when it was rebuilt with a value. The three actions follow one
 * pattern: refuse if busy_, start a task on the screen, and lower busy_ before a message, a dialog
 * or close() follows.
 */
#include "features/businesses/my_businesses_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "features/auth/auth_providers.h"
#include "features/businesses/business_list_view.h"
#include "features/businesses/business_name_dialog.h"
#include "features/businesses/business_switch.h"
#include "features/businesses/businesses_providers.h"
#include "features/businesses/object_names.h"
#include "features/businesses/switch_flow.h"
#include "features/businesses/pairing_code.h"
#include "features/businesses/pairing_code_dialog.h"
#include "features/businesses/widgets/business_card.h"
#include "features/businesses/widgets/busy_overlay.h"
#include "features/businesses/widgets/text_button.h"
#include "features/signin/screen_helpers.h"

#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::businesses {

MyBusinessesScreen::MyBusinessesScreen(Navigator &navigator, QWidget *parent)
    : settings::WatchedWidget(navigator.container(), parent), navigator_(navigator) {
    setObjectName(QLatin1String(names::kMyBusinesses));
    // Lets the page take the keyboard focus, which keyPressEvent() depends on for Escape and Back.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    QPushButton *back = textButton(
        QString(), [this] { close(); }, this);
    back->setIcon(Icon::icon(Icon::arrowBack, AppColors::textPrimary()));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("Back"));
    back->setObjectName(QLatin1String(names::kMyBusinessesBack));
    back_ = back;
    bar->addWidget(back);
    bar->addWidget(styledLabel(QStringLiteral("My Restaurants"), AppTypography::headingMedium(), this), 1);
    outer->addLayout(bar);

    auto *scroll = new ScrollPage;
    scroll->setPageMargins(QMargins(16, 8, 16, 16));
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    auto *listHolder = new QWidget(scroll->columnWidget());
    list_ = new QVBoxLayout(listHolder);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    column->addWidget(listHolder);
    column->addStretch(1);
    pull_ = new PullToRefresh(scroll, this);
    pull_->setObjectName(QLatin1String(names::kMyBusinessesRefresh));
    pull_->watch(scroll);
    // Captures the container and not the screen, as that is all it needs. The task ends as soon as
    // the list is invalidated and does not wait for the new one.
    pull_->setOnRefresh([container = &watcher_->container()]() -> QCoro::Task<> {
        container->invalidate(businessesProvider);
        co_return;
    });
    outer->addWidget(pull_, 1);

    busy_overlay_ = new BusyOverlay(QLatin1String(names::kMyBusinesses) + QStringLiteral(".busy"), this);
    // Comes last, as refresh() needs list_ to exist.
    watcher_->rebuild();
}

void MyBusinessesScreen::refresh() {
    const auto &businesses = watcher_->watch(businessesProvider);
    const QString activeId = activeBusinessIdOf(watcher_->watch(authProvider));
    const QString prefix = QLatin1String(names::kMyBusinessesBusiness);
    if (businesses.hasValue()) {
        // The lead and the two action cards go with the cards, made again only when they are.
        if (!fillBusinessList(list_, businesses, activeId, prefix, kListFailedPull, true,
                              [this](const BusinessRow &row) { switchTo(row); }, shown_))
            return;
        QWidget *owner = list_->parentWidget();
        QLabel *lead = styledLabel(
            QStringLiteral(
                "One account, many restaurants. Each restaurant has its own menu, tables, staff, bills & reports."),
            AppTypography::bodyMedium(), owner);
        lead->setWordWrap(true);
        lead->setProperty("tone", QStringLiteral("secondary"));
        // The business cards are already in the layout, so the lead is inserted before them and
        // the action cards are appended. With two businesses the order is lead at 0, cards at 1
        // and 2, Add Restaurant at 3 and pairing at 4.
        list_->insertWidget(0, lead);
        auto *add = new ActionCard(Icon::addBusiness, QStringLiteral("Add Restaurant"), QString(), true, owner);
        add->setObjectName(QLatin1String(names::kMyBusinessesAdd));
        add->setOnTap([this] { addBusiness(); });
        list_->addWidget(add);
        auto *pair = new ActionCard(Icon::laptop, QStringLiteral("Pair Windows device"),
                                    QStringLiteral("Get a code to log in on your Windows laptop"), true, owner);
        pair->setObjectName(QLatin1String(names::kMyBusinessesPair));
        pair->setOnTap([this] { pairWindowsDevice(); });
        list_->addWidget(pair);
    } else {
        // No tap handler is needed: without a value there are no business cards, just the error
        // text or the spinner.
        fillBusinessList(list_, businesses, activeId, prefix, kListFailedPull, true, {}, shown_);
    }
}

// The back button is hidden, while keys and cards remain live; close() and the actions check busy_
// themselves.
void MyBusinessesScreen::setBusy(const QString &status) {
    busy_ = true;
    back_->setVisible(false);
    busy_overlay_->showStatus(status);
}

void MyBusinessesScreen::clearBusy() {
    busy_ = false;
    back_->setVisible(true);
    busy_overlay_->clear();
}

void MyBusinessesScreen::close() {
    if (busy_) return;
    // At a depth of 2 or more the page below is shown again. At 1 there is nothing to go back to,
    // so the settings page takes its place.
    if (navigator_.depth() > 1)
        navigator_.pop();
    else
        navigator_.go(QStringLiteral("/settings"));
}

void MyBusinessesScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();  // refused while busy
        // Accepted even when close() refused, so the key does not travel on to a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MyBusinessesScreen::switchTo(const BusinessRow &row) {
    // A tap on the active business does nothing here; the page stays open.
    if (busy_ || row.active) return;
    setBusy(switchingText(row.business.name));
    // The id is copied, since the row belongs to a card that may be gone before the switch ends.
    widgets::start(this, QStringLiteral("switch business"), [this, id = row.business.id]() -> QCoro::Task<> {
        // The callback has to have lowered busy_ before close() is reached, or the page would
        // stay.
        auto switching = switchFrom(this, watcher_->container(), id, [this] { clearBusy(); });
        if (co_await switching) close();
    });
}

void MyBusinessesScreen::addBusiness() {
    if (busy_) return;
    widgets::start(this, QStringLiteral("add business"), [this]() -> QCoro::Task<> {
        auto asking = widgets::bound(this, promptBusinessName(this));
        const std::optional<QString> name = co_await asking;
        // Ends before the page becomes busy when the dialog was cancelled or the name is blank: "
        // " trims to an empty string.
        if (!name || name->trimmed().isEmpty()) co_return;
        setBusy(creatingText(*name));
        // The full name is needed because the member addBusiness() hides the free function inside
        // this class.
        auto adding = widgets::bound(this, features::businesses::addBusiness(watcher_->container(), name->trimmed()));
        const std::optional<QString> id = co_await adding;
        // Done ahead of both outcomes: after a failure the page must be usable again, and after a
        // success close() would refuse while busy_ is set.
        clearBusy();
        if (!id) {
            signin::showSnack(this, kScreenCreateFailed);
            co_return;
        }
        // Has the list read again, so that it can include the new business.
        watcher_->container().invalidate(businessesProvider);
        close();
    });
}

void MyBusinessesScreen::pairWindowsDevice() {
    if (busy_) return;
    // Read once at the tap, without watching. The task keeps its own copy, so the code is asked
    // for the business that was active then.
    const QString activeId = activeBusinessIdOf(watcher_->read(authProvider));
    setBusy(QStringLiteral("Generating pairing code…"));
    widgets::start(this, QStringLiteral("pairing code"), [this, activeId]() -> QCoro::Task<> {
        const BusinessGateway gateway = watcher_->read(businessGatewayProvider);
        auto requesting = widgets::bound(this, requestPairingCode(gateway, activeId));
        const PairingCodeAnswer answer = co_await requesting;
        clearBusy();
        // An empty code marks a failed request, and the answer's message tells the user why.
        if (answer.code.isEmpty()) {
            signin::showSnack(this, answer.message);
            co_return;
        }
        // Opened after busy_ is lowered, so the busy overlay is gone when the code appears.
        openPairingCodeDialog(this, answer.code);
    });
}

}  // namespace features::businesses
