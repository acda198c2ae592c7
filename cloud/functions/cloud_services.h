#pragma once

#include "cloud/auth/auth_service.h"
#include "cloud/functions/account_functions.h"
#include "cloud/functions/delivery_codes.h"
#include "cloud/functions/demo_videos.h"
#include "cloud/functions/desktop_pairing.h"
#include "cloud/functions/driver_presence.h"
#include "cloud/functions/order_number_trigger.h"
#include "cloud/functions/payment_page.h"
#include "cloud/functions/pos_chat.h"
#include "cloud/functions/printer_shop.h"
#include "cloud/functions/services_settings.h"
#include "cloud/functions/staff_sign_in.h"
#include "cloud/functions/stale_kitchen_orders.h"
#include "cloud/functions/voice_note_cleanup.h"
#include "cloud/functions/web.h"
#include "cloud/storage/object_store.h"

#include <memory>

namespace cloud::functions {

// Everything the cloud offers beside the documents, over one engine: sign-in, file storage,
// the server functions and the order-number trigger. Constructing it registers the callable
// functions on the engine; `handle` answers the HTTP side:
//   POST /auth/sendCode {"phoneNumber", "resendToken"?} -> {"verificationId", "resendToken"}
//   POST /auth/verifyCode {"verificationId", "code"}, /auth/signInWithCustomToken {"token"},
//   POST /auth/refresh {"refreshToken"} -> {"uid", "phoneNumber", "idToken", "refreshToken", "expiresIn"}
//   POST /auth/signOut {"refreshToken"}
//   POST /functions/staffLogin, /functions/pairWindowsDevice, /functions/setDriverPresence,
//        /functions/posChat (JSON endpoints)
//   POST (upload, body with Content-Type), DELETE, GET ?token=<t> (download, no sign-in)
//        /storage/o/<path percent-encoded>;  GET /storage/meta/<path> (the object's record)
//   GET, POST /pay/<orderId>: the stand-in payment page (HTML), where the settings offer it
// Errors answer {"error": {"code", "message"}}; requests that need an account carry
// "Authorization: Bearer <identity token>". Lives as long as the engine serves devices.
class CloudServices {
public:
    CloudServices(engine::Engine &engine, QByteArray signingSecret, ServicesSettings settings,
                  std::shared_ptr<auth::SmsSender> sender = {});
    ~CloudServices();
    CloudServices(const CloudServices &) = delete;
    CloudServices &operator=(const CloudServices &) = delete;

    QCoro::Task<web::Response> handle(web::Request request);
    web::Handler handler();

    auth::AuthService &auth() { return auth_; }
    storage::ObjectStore &files() { return files_; }
    OrderNumberTrigger &orderNumbers() { return orderNumbers_; }
    const ServicesSettings &settings() const { return settings_; }
    // Charges the assistant's reads to the asking restaurant's read budget.
    void setReadMeter(std::shared_ptr<ReadMeter> meter) { chat_.setReadMeter(std::move(meter)); }

private:
    QCoro::Task<web::Response> handleAuth(const web::Request &request);
    web::Response handleStorage(const web::Request &request);
    // The signed-in caller of a request: nobody without a bearer token; fails with
    // unauthenticated for a bad one.
    Caller callerOf(const web::Request &request) const;
    void registerFunctions();

    engine::Engine &engine_;
    ServicesSettings settings_;
    auth::AuthService auth_;
    storage::ObjectStore files_;
    PinChecks pins_;
    FunctionContext context_;
    StaffSignIn staff_;
    DesktopPairing pairing_;
    DriverPresence presence_;
    AccountFunctions accountFunctions_;
    DemoVideos demoVideos_;
    PrinterShop shop_;
    PaymentPage payments_;
    StaleKitchenOrders staleOrders_;
    DeliveryCodes deliveryCodes_;
    PosChat chat_;
    OrderNumberTrigger orderNumbers_;
    VoiceNoteCleanup voiceNotes_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace cloud::functions
