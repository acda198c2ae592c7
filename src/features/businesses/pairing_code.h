#pragma once

#include "features/businesses/business_gateway.h"

#include <QCoroTask>
#include <QString>

namespace features::businesses {

// The answer of a pairing-code request: the code to show, or the message for the snack bar.
struct PairingCodeAnswer {
    QString code;
    QString message;  // set when the code is empty
};

// Asks the server for a one-time code with which a Windows desktop signs in to `businessId`
// ("" the root business). Never throws.
QCoro::Task<PairingCodeAnswer> requestPairingCode(BusinessGateway gateway, QString businessId);

}  // namespace features::businesses
