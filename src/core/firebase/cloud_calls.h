#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace firebase {

// The callable server functions of the cloud project, called with the signed-in user's
// identity. Failures throw cloud::Error: the server's code and message, unavailable without a
// connection, deadline-exceeded once `callTimeoutMs` has passed.
class CloudFunctions {
public:
    virtual ~CloudFunctions() = default;
    virtual QCoro::Task<QVariantMap> call(QString name, QVariantMap data, std::optional<int64_t> callTimeoutMs) = 0;
};

// The signed-in user's identity token. Both throw while nobody is signed in.
class CloudIdentity {
public:
    virtual ~CloudIdentity() = default;
    // A fresh token, so that claims the server has just granted take effect.
    virtual QCoro::Task<> refreshIdToken() = 0;
    // The claims of the current token.
    virtual QCoro::Task<QVariantMap> idTokenClaims() = 0;
};

}  // namespace firebase
