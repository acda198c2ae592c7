#pragma once

#include "core/firebase/firebase_service.h"

#include <QCoroTask>

// Publishes the stored number of billing counters again and reads it back: `read` only when the
// server itself answered without pending writes of this device. With fewer than two counters
// stored it answers (false, 0) at once and publishes nothing.
QCoro::Task<BillingCountersReading> republishBillingCounters();
