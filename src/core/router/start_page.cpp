/*
 * Shows the logo and a spinner while the stored session loads, then leaves once for the home that
 * homeFor picks. The watcher calls refresh, which waits for a value or an error and then queues
 * the navigation.
 */
#include "core/router/start_page.h"

#include "core/router/navigator.h"
#include "core/router/redirect.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_theme.h"
#include "core/widgets/spinner.h"
#include "core/router/route_session.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

StartPage::StartPage(Navigator &navigator, QWidget *parent)
    : QWidget(parent),
      navigator_(navigator),
      watcher_(new state::ProviderWatcher(this, [this] { refresh(); }, navigator.container())) {
    setObjectName(QStringLiteral("start"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *logo = new QLabel(this);
    logo->setPixmap(AppTheme::logo(96));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    column->addSpacing(24);
    column->addWidget(new Spinner(28, this), 0, Qt::AlignHCenter);
    column->addStretch(1);
    watcher_->rebuild();
}

void StartPage::refresh() {
    const auto &loaded = watcher_->watch(routeSessionLoadedProvider);
    // Neither a value nor an error means the session is still loading. Once moved_ is set, later
    // session changes no longer navigate from here.
    if (moved_ || (!loaded.hasValue() && !loaded.hasError())) return;
    moved_ = true;
    // A session that could not be read counts as none.
    const QString home = homeFor(loaded.hasValue() ? loaded.value() : std::nullopt, navigator_.form());
    // Not inside the watcher's own refresh: the navigation replaces this page.
    QPointer<StartPage> self(this);
    // The navigator is the timer's context, so the call is dropped if the navigator goes first. If
    // this page has gone by then, `self` is null and no navigation follows.
    QTimer::singleShot(0, &navigator_, [self, nav = &navigator_, home] {
        if (self) nav->go(home);
    });
}
