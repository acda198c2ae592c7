#pragma once

#include "core/printer/printer_service_notifier.h"
#include "core/state/providers.h"

// The printer links of this device; tests override it with fakes and loopback printers.
extern const state::Provider<PrinterLinks> printerLinksProvider;

// The loyalty join link a fresh bill prints as a QR; the application wires the loyalty area's,
// none by default.
extern const state::Provider<PrinterServiceNotifier::JoinLinkFor> billJoinLinkProvider;

// The one printing service of the application, created at its first read and kept for the run.
extern const state::StateNotifierProvider<PrinterServiceNotifier> printerServiceProvider;

// Watched by the root view for the whole run: creates the printing service (which restores the
// saved printers), warms the device id and the billing counter, and retries the saved printers
// whenever the application becomes active again.
extern const state::Provider<void> printerAutoConnectProvider;
