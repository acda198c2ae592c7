/*
 * Builds the set of real printer links, one new object for each transport, owned through the
 * shared pointers returned.
 */
#include "platform/printer_links.h"

#include "platform/bluetooth_classic_link.h"
#include "platform/bluetooth_le_service.h"
#include "platform/network_printer_link.h"
#include "platform/system_print_queue.h"

PrinterLinks PrinterLinks::platformDefault() {
    return PrinterLinks{std::make_shared<TcpPrinterLink>(), std::make_shared<BluetoothClassicLink>(),
                        std::make_shared<BluetoothLeService>(), std::make_shared<SystemRawPrinter>()};
}
