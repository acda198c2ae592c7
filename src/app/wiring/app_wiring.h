#pragma once

// Connects the services that meet at start-up, so each stays free of the others.
namespace app_wiring {

// After the local store opened: the PIN pepper from the deployment's setting, the gateway's
// session and day-close hooks on the device's boxes, and the bill-number series' hooks.
void connectLocalServices();

// After the cloud started: the gateway's cloud store (signed-in account from the device's
// sign-in), its server functions, token and file storage, and the void PIN's server check.
void connectCloudGateway();

}  // namespace app_wiring
