/*
 * Builds the sign-in, file storage and server function objects over one engine and connects them
 * to the outside in two ways. Callable functions are registered on the engine by name, while HTTP
 * requests enter through handler and are routed by path in handle. The engine and the web server
 * may keep their callbacks longer than this object, so those callbacks hold a weak pointer to
 * alive_ and answer "unavailable" once it has expired. Below handle, code reports failure by
 * throwing, and handle turns the exception into a response.
 */
#include "cloud/functions/cloud_services.h"

#include "cloud/auth/auth_failure.h"
#include "cloud/engine/staff_standing.h"
#include "core/utils/log.h"

#include <QJsonDocument>

namespace cloud::functions {

namespace {

// A sender passed to the constructor wins over the settings; without one, an empty smsProgram
// selects the console sender.
std::shared_ptr<auth::SmsSender> senderFor(const ServicesSettings &settings, std::shared_ptr<auth::SmsSender> given) {
    if (given) return given;
    if (settings.smsProgram.isEmpty()) return std::make_shared<auth::ConsoleSmsSender>();
    return std::make_shared<auth::ProgramSmsSender>(settings.smsProgram);
}

// Codes other than the two named here count as the client's mistake and give 400.
web::Response authRefusal(const auth::AuthFailure &f) {
    const int status = f.code() == auth::codes::tooManyRequests ? 429
                       : f.code() == auth::codes::internalError ? 500
                                                                : 400;
    return web::Response::error(status, f.code(), f.message());
}

// One answer shape for verifyCode, signInWithCustomToken and refresh, so a client can read all
// three alike.
QJsonObject signedIn(const auth::SignInResult &r) {
    return {{QStringLiteral("uid"), r.uid},
            {QStringLiteral("phoneNumber"), r.phoneNumber},
            {QStringLiteral("idToken"), r.idToken},
            {QStringLiteral("refreshToken"), r.refreshToken},
            {QStringLiteral("expiresIn"), r.expiresInSeconds}};
}

// The record of a stored file as both an upload and a /storage/meta/ request return it.
QJsonObject objectJson(const storage::StoredObject &object) {
    QJsonObject metadata;
    for (auto it = object.metadata.cbegin(); it != object.metadata.cend(); ++it) metadata.insert(it.key(), it.value());
    return {{QStringLiteral("path"), object.path},
            {QStringLiteral("contentType"), object.contentType},
            {QStringLiteral("size"), object.size},
            {QStringLiteral("updatedAtMs"), object.updatedAtMs},
            {QStringLiteral("downloadUrl"), object.downloadUrl},
            {QStringLiteral("metadata"), metadata}};
}

// An upload's custom metadata: the header "x-zerbano-metadata" holding a JSON object of texts.
storage::FileMetadata metadataOf(const web::Request &request) {
    const QByteArray header = request.header("x-zerbano-metadata");
    storage::FileMetadata metadata;
    // No header means no metadata, which is different from a header that cannot be read: that one
    // is refused below.
    if (header.isEmpty()) return metadata;
    const QJsonDocument doc = QJsonDocument::fromJson(header);
    // Broken JSON parses to a null document, which is no object either, so this test covers both
    // bad syntax and arrays.
    if (!doc.isObject()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("file metadata must be a JSON object"));
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Values are not converted: {"width": 5} is refused, {"width": "5"} is accepted.
        if (!it.value().isString())
            throw Error(ErrorCode::InvalidArgument, QStringLiteral("file metadata values must be texts"));
        metadata.insert(it.key(), it.value().toString());
    }
    return metadata;
}

web::Response notFound() {
    return web::Response::error(404, QStringLiteral("not-found"), QStringLiteral("no such endpoint"));
}

}  // namespace

// Members are built in the order the class declares them, not the order written here. settings_
// must come before auth_, files_ and chat_, which read it after the parameter has been moved from,
// and context_ must follow the auth_, files_, settings_ and pins_ it is made of. Keep this in mind
// when moving or adding a member in the header.
CloudServices::CloudServices(engine::Engine &engine, QByteArray signingSecret, ServicesSettings settings,
                             std::shared_ptr<auth::SmsSender> sender)
    : engine_(engine),
      settings_(std::move(settings)),
      auth_(engine, senderFor(settings_, std::move(sender)),
            auth::AuthSettings{
                std::move(signingSecret), {}, auth::PhoneVerificationSettings{settings_.testPhoneNumbers}}),
      files_(engine, settings_.storageFolder, settings_.publicBaseUrl, settings_.storageQuotaBytes),
      context_{engine, auth_, files_, settings_, pins_},
      staff_(context_),
      pairing_(context_),
      presence_(engine),
      accountFunctions_(context_),
      demoVideos_(context_),
      shop_(context_),
      payments_(context_),
      staleOrders_(context_),
      deliveryCodes_(engine),
      chat_(context_, chatModelFrom(settings_)),
      orderNumbers_(engine),
      voiceNotes_(engine, files_) {
    // Done in the body because by then every member exists, including alive_; a weak pointer taken
    // before alive_ was set would be expired from the start.
    registerFunctions();
}

// Members go in reverse order of declaration. alive_ is declared last and therefore goes first, so
// the callbacks see it expired before the objects they would call are destroyed.
CloudServices::~CloudServices() = default;

void CloudServices::registerFunctions() {
    // The engine keeps the functions; they reach this object only while it lives.
    std::weak_ptr<int> alive = alive_;
    // Wraps a plain function in the coroutine form the engine takes. The check for alive comes
    // first because fn holds a raw this; an exception from fn leaves through the returned task.
    auto add = [&](const QString &name, std::function<QVariant(const Caller &, const QVariant &)> fn) {
        engine_.registerFunction(
            name, [alive, fn](const Caller &caller, const QVariant &data) -> QCoro::Task<QVariant> {
                if (alive.expired()) throw Error(ErrorCode::Unavailable, QStringLiteral("the functions are stopped"));
                co_return fn(caller, data);
            });
    };
    add(QStringLiteral("claimStaffAccess"),
        [this](const Caller &c, const QVariant &d) { return staff_.claimStaffAccess(c, d); });
    add(QStringLiteral("generateWindowsPairingCode"),
        [this](const Caller &c, const QVariant &d) { return pairing_.generateCode(c, d); });
    // The data sent along is dropped here, as for the other functions below whose second parameter
    // has no name: they work from the caller alone.
    add(QStringLiteral("claimSuperadmin"),
        [this](const Caller &c, const QVariant &) { return accountFunctions_.claimSuperadmin(c); });
    add(QStringLiteral("deleteMyRestaurant"),
        [this](const Caller &c, const QVariant &d) { return accountFunctions_.deleteMyRestaurant(c, d); });
    add(QStringLiteral("clearMyBills"),
        [this](const Caller &c, const QVariant &d) { return accountFunctions_.clearMyBills(c, d); });
    // Registered without add because verifyVoidPin returns a task that has to be awaited, while
    // add takes functions that return their value directly. It therefore repeats the alive check
    // itself.
    engine_.registerFunction(QStringLiteral("verifyVoidPin"),
                             [this, alive](const Caller &caller, const QVariant &data) -> QCoro::Task<QVariant> {
                                 if (alive.expired())
                                     throw Error(ErrorCode::Unavailable, QStringLiteral("the functions are stopped"));
                                 auto check = accountFunctions_.verifyVoidPin(caller, data);
                                 co_return co_await check;
                             });
    add(QStringLiteral("clearStaleKitchenOrders"),
        [this](const Caller &c, const QVariant &d) { return staleOrders_.clear(c, d); });
    add(QStringLiteral("claimDelivery"),
        [this](const Caller &c, const QVariant &d) { return deliveryCodes_.claim(c, d); });
    add(QStringLiteral("checkDeliveryCode"),
        [this](const Caller &c, const QVariant &d) { return deliveryCodes_.checkDeliveryCode(c, d); });
    add(QStringLiteral("setDemoVideo"), [this](const Caller &c, const QVariant &d) { return demoVideos_.set(c, d); });
    add(QStringLiteral("removeDemoVideo"),
        [this](const Caller &c, const QVariant &d) { return demoVideos_.remove(c, d); });
    add(QStringLiteral("getProducts"), [this](const Caller &c, const QVariant &) { return shop_.getProducts(c); });
    add(QStringLiteral("setProduct"), [this](const Caller &c, const QVariant &d) { return shop_.setProduct(c, d); });
    add(QStringLiteral("removeProduct"),
        [this](const Caller &c, const QVariant &d) { return shop_.removeProduct(c, d); });
    add(QStringLiteral("createPrinterOrder"),
        [this](const Caller &c, const QVariant &d) { return shop_.createPrinterOrder(c, d); });
    add(QStringLiteral("myPrinterOrders"),
        [this](const Caller &c, const QVariant &) { return shop_.myPrinterOrders(c); });
    add(QStringLiteral("founderPrinterOrders"),
        [this](const Caller &c, const QVariant &) { return shop_.founderPrinterOrders(c); });
    add(QStringLiteral("updatePrinterOrder"),
        [this](const Caller &c, const QVariant &d) { return shop_.updatePrinterOrder(c, d); });
}

// The returned callable may be held by a server after this object is gone. It answers that case
// with a response and not an exception, since it stands outside the try block of handle.
web::Handler CloudServices::handler() {
    std::weak_ptr<int> alive = alive_;
    return [this, alive](web::Request request) -> QCoro::Task<web::Response> {
        if (alive.expired()) co_return web::Response::error(Error(ErrorCode::Unavailable, QStringLiteral("stopped")));
        auto answer = handle(std::move(request));
        co_return co_await answer;
    };
}

Caller CloudServices::callerOf(const web::Request &request) const {
    // No token is no error here: the empty Caller is passed on, and whatever receives it must
    // decide if an unsigned request is allowed. A token that is present but bad fails in
    // verifyIdToken.
    const QString token = request.bearerToken();
    if (token.isEmpty()) return {};
    Caller caller = auth_.tokens().verifyIdToken(token);
    // A staff token outlives its entry by up to an hour: once the entry is removed or
    // deactivated, files and endpoints refuse it as the documents do.
    if (!engine_.allowsStaff(caller))
        throw Error(ErrorCode::PermissionDenied, QStringLiteral("this staff member's access has ended"));
    return caller;
}

// The request is taken by value so that it stays in this coroutine's frame while handleAuth, which
// holds only a reference to it, is awaited. The three path prefixes are tested first, whatever the
// method; the /functions/ endpoints need POST and an exact path. What matches nothing gets a 404.
QCoro::Task<web::Response> CloudServices::handle(web::Request request) {
    try {
        if (request.path.startsWith(QLatin1String("/auth/"))) {
            auto answer = handleAuth(request);
            co_return co_await answer;
        }
        if (request.path.startsWith(QLatin1String("/storage/"))) co_return handleStorage(request);
        if (request.path.startsWith(QLatin1String("/pay/"))) co_return payments_.handle(request);
        // staffLogin and pairWindowsDevice get the request without a caller, since callerOf is not
        // run for them: they are how a device gets signed in.
        if (request.method == "POST" && request.path == QLatin1String("/functions/staffLogin")) {
            auto login = staff_.staffLogin(request);
            co_return co_await login;
        }
        if (request.method == "POST" && request.path == QLatin1String("/functions/pairWindowsDevice"))
            co_return pairing_.pair(request);
        if (request.method == "POST" && request.path == QLatin1String("/functions/posChat")) {
            // A bad or expired token is a sign-in to renew, answered in the chat's own shape.
            Caller caller;
            try {
                // The caller has to be read before the request is moved into ask below. A request
                // with no token passes this point with an empty caller; only a token that fails
                // leads to the 401.
                caller = callerOf(request);
            } catch (const std::exception &) {
                co_return web::Response::json(401, {{QStringLiteral("success"), false},
                                                    {QStringLiteral("message"),
                                                     QStringLiteral("Please sign in again as the owner.")}});
            }
            auto asking = chat_.ask(std::move(request), std::move(caller));
            co_return co_await asking;
        }
        if (request.method == "POST" && request.path == QLatin1String("/functions/setDriverPresence"))
            co_return presence_.set(request, callerOf(request));
        co_return notFound();
    } catch (const auth::AuthFailure &f) {
        co_return authRefusal(f);
    } catch (const Error &e) {
        co_return web::Response::error(e);
    } catch (const std::exception &e) {
        // An unexpected exception's text goes to the log with method and path, while the client
        // gets only a fixed sentence. The two handlers above pass on code and message, because
        // those errors are raised with texts meant for the client.
        logLine(QStringLiteral("[Functions] %1 %2 failed: %3")
                    .arg(QString::fromLatin1(request.method), request.path, QString::fromUtf8(e.what())));
        co_return web::Response::error(Error(ErrorCode::Internal, QStringLiteral("the request failed")));
    }
}

// Failures are thrown as AuthFailure and become responses in handle. The method and the body are
// checked before the path, so an unknown /auth/ path with an unreadable body gets the body's error
// and not a 404.
QCoro::Task<web::Response> CloudServices::handleAuth(const web::Request &request) {
    if (request.method != "POST") co_return notFound();
    const auto body = request.jsonBody();
    if (!body) throw auth::AuthFailure(auth::codes::invalidArgument, QStringLiteral("the body must be a JSON object"));
    // A missing key or a value that is not text reads as an empty string, which is handed to auth_
    // like any other input.
    auto text = [&](const char *key) { return body->value(QLatin1String(key)).toString(); };
    const QString path = request.path;
    if (path == QLatin1String("/auth/sendCode")) {
        const QJsonValue resend = body->value(QStringLiteral("resendToken"));
        std::optional<qint64> resendToken;
        // Only a JSON number counts as a resend token. Text such as "7" leaves resendToken unset,
        // as if none had been sent.
        if (resend.isDouble()) resendToken = qint64(resend.toDouble());
        auto sending = auth_.sendCode(text("phoneNumber"), request.remoteAddress, resendToken);
        const auth::CodeSent sent = co_await sending;
        co_return web::Response::json(200, {{QStringLiteral("verificationId"), sent.verificationId},
                                            {QStringLiteral("resendToken"), sent.resendToken}});
    }
    if (path == QLatin1String("/auth/verifyCode"))
        co_return web::Response::json(200, signedIn(auth_.signInWithPhoneCode(text("verificationId"), text("code"))));
    if (path == QLatin1String("/auth/signInWithCustomToken"))
        co_return web::Response::json(200, signedIn(auth_.signInWithCustomToken(text("token"))));
    if (path == QLatin1String("/auth/refresh"))
        co_return web::Response::json(200, signedIn(auth_.refresh(text("refreshToken"))));
    if (path == QLatin1String("/auth/signOut")) {
        auth_.signOut(text("refreshToken"));
        // Signing out has nothing to return, so the answer is an empty object.
        co_return web::Response::json(200, {});
    }
    co_return notFound();
}

// Describing, uploading and deleting go through callerOf, so a token that fails stops them by an
// exception. Downloading does not: it depends on the token in the query alone.
web::Response CloudServices::handleStorage(const web::Request &request) {
    if (request.method == "GET" && request.path.startsWith(QLatin1String("/storage/meta/"))) {
        // 14 is the length of "/storage/meta/", so "/storage/meta/a%2Fb.png" gives "a/b.png".
        const QString path = QUrl::fromPercentEncoding(request.path.mid(14).toLatin1());
        const auto object = files_.describe(callerOf(request), path);
        return web::Response::json(200, objectJson(object));
    }
    // The remaining requests name their file in the download form of the path; an address that
    // does not have that form is a 404 for every method.
    const auto path = storage::ObjectStore::pathOfDownload(request.path);
    if (!path) return notFound();
    if (request.method == "GET") {
        // Not const, so that the file's bytes can be moved into the response and not copied.
        auto download = files_.download(*path, request.query.queryItemValue(QStringLiteral("token")));
        if (!download) return web::Response::error(404, QStringLiteral("not-found"), QStringLiteral("no such file"));
        return web::Response{200, download->contentType.toLatin1(), std::move(download->bytes)};
    }
    if (request.method == "POST" || request.method == "PUT") {
        // All arguments are worked out before put runs, so a failing token or a malformed metadata
        // header ends the upload with nothing stored. POST and PUT do the same.
        const auto object =
            files_.put(callerOf(request), *path, QString::fromLatin1(request.header("content-type")), request.body,
                       metadataOf(request));
        return web::Response::json(200, objectJson(object));
    }
    if (request.method == "DELETE") {
        files_.remove(callerOf(request), *path);
        return web::Response::json(200, {});
    }
    // A method not handled above is answered as a missing endpoint, with 404 and not 405.
    return notFound();
}

}  // namespace cloud::functions
