/*
 * Holds the process-wide messenger pointer, which it does not own.
 */
#include "app/root/root_values.h"

namespace {
RootMessenger *g_messenger = nullptr;
}

RootMessenger *rootMessenger() {
    return g_messenger;
}

void setRootMessenger(RootMessenger *messenger) {
    g_messenger = messenger;
}
