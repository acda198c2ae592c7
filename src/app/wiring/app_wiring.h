#pragma once

// Connects the services that meet at start-up, so each stays free of the others.

#include "app/wiring/provider_overrides.h"
#include "core/widgets/widgets_fwd.h"

namespace app_wiring {

// After the local store opened: the gateway's device (session box, local day close, installation
// id, the seed of a healed counter's bill numbers) on the device's boxes.
void connectDevice();
// Then the PIN pepper from the deployment's setting.
void connectLocalServices();

// After the cloud started: the gateway's cloud store (signed-in account from the device's
// sign-in), its server functions, token and file storage.
void connectCloudGateway();

// Once the main window stands: the desktop share sheet tells the person, over the window they
// are looking at, where a file that no application opened was saved.
void connectShareSheet(QWidget &window);

// What the delivery desk needs of the counter: the billing service, the kitchen ticket under this
// device's claim, the order editors.
state::Override deliveryDeskServicesOverride();
// The kitchen ticket's rider banner opens the assignment sheet; "Request stock" the stock request page.
state::Override kitchenHooksOverride();
// Bills stored from other devices, and the dashboard's void, drop the reports' bills, the pending
// bills and the counter report.
state::Override billListInvalidationsOverride();

}  // namespace app_wiring
