#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace features::settings {

struct HubServices;

// The account actions at the end of the settings hub. Each asks in a dialog over `hub` and then
// works through the services; messages and the route change happen only while `hub` lives.
void showLogoutDialog(QWidget *hub, std::shared_ptr<const HubServices> services);
void showClearBillsDialog(QWidget *hub, std::shared_ptr<const HubServices> services);
void showDeleteAccountDialog(QWidget *hub, std::shared_ptr<const HubServices> services);
// The deletion itself, as "Delete Forever" starts it (awaitable for tests).
QCoro::Task<> performAccountDeletion(QWidget *hub, std::shared_ptr<const HubServices> services);
void showDeletionBlockedDialog(QWidget *from, const QString &message);

}  // namespace features::settings
