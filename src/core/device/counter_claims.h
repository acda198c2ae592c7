#pragma once

// The cloud side of the counter identity: the claim documents under the scope's root, in the
// cloud client each call is given.

#include "core/device/counter_identity.h"

#include <QCoroTask>
#include <QString>

namespace cloud {
class Firestore;
}

namespace device {

enum class ClaimOutcome {
    Claimed,      // the claim document now names this device
    HeldByOther,  // another device holds the counter and no take-over was asked
    Unreached,    // asking or writing the cloud failed
};

// Reads the counter's claim and writes this device into it unless another device holds it
// and `takeOver` is false.
QCoro::Task<ClaimOutcome> claimCounter(cloud::Firestore db, QString counterId, bool takeOver);
// Deletes the claims on other counters that still name this device, one after another.
QCoro::Task<> releaseOtherClaims(cloud::Firestore db, QString keepCounterId);
// Every claim, sorted by counter id, and whether the answer is the server's own.
QCoro::Task<CounterIdentity::ClaimsResult> listClaims(cloud::Firestore db);

}  // namespace device
