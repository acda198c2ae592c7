/*
 * Checks the two gates an upload has to pass, as plain functions without a running cloud. One
 * decides from the caller's uid and claims, the path and the kind of access, and returns an error
 * or nothing. The other looks at folder, content type and bytes, and throws when they do not fit.
 * Both tests are tables, so a new rule is covered by adding a row.
 */
#include "cloud/storage/storage_rules.h"
#include "cloud/storage/upload_limits.h"

#include <gtest/gtest.h>

using namespace cloud;
using namespace cloud::storage;

namespace {

// An owner needs no claim: the uid equals the path segment after "restaurants".
const Caller kOwner{"owner1", {}, false};
// Staff have a uid of their own and reach owner1's files through the restaurantUid claim; the role
// then decides what they may write.
const Caller kStaff{"staff_x", {{"restaurantUid", "owner1"}, {"role", "waiter"}}, false};
const Caller kCashier{"staff_c", {{"restaurantUid", "owner1"}, {"role", "cashier"}}, false};
const Caller kStranger{"owner2", {}, false};
const Caller kMaker{"maker", {{"superadmin", true}}, false};
// The claim is the text "true" instead of a boolean, and must not count as superadmin.
const Caller kFakeMaker{"maker2", {{"superadmin", "true"}}, false};
const Caller kNobody{};

struct RuleCase {
    const char *name;
    Caller caller;
    QString path;
    StorageAccess access;
    // Empty means that access is granted.
    std::optional<ErrorCode> refusal;
};

TEST(StorageRules, ByPathAndClaims) {
    const QString logo = "restaurants/owner1/branding/logo.png";
    const QString video = "app_config/demo_videos/billing.mp4";
    // The rows for voice orders fix where a folder name counts: a waiter may write to
    // restaurants/owner1/voice_orders, but a business that is itself called voice_orders opens
    // nothing. Malformed paths give InvalidArgument, not PermissionDenied, even inside the owner's
    // own tree.
    const std::vector<RuleCase> cases{
        {"owner writes own", kOwner, logo, StorageAccess::Write, std::nullopt},
        {"staff writes own restaurant", kStaff, "restaurants/owner1/voice_orders/WO-1.m4a", StorageAccess::Write,
         std::nullopt},
        {"staff of a business", kStaff, "restaurants/owner1/businesses/b1/menu_images/m1.jpg", StorageAccess::Read,
         std::nullopt},
        {"waiter reads the logo", kStaff, logo, StorageAccess::Read, std::nullopt},
        {"waiter replaces the logo", kStaff, logo, StorageAccess::Write, ErrorCode::PermissionDenied},
        {"waiter writes a menu photo", kStaff, "restaurants/owner1/businesses/b1/menu_images/m1.jpg",
         StorageAccess::Write, ErrorCode::PermissionDenied},
        {"waiter names a business voice_orders", kStaff, "restaurants/owner1/businesses/voice_orders/x.m4a",
         StorageAccess::Write, ErrorCode::PermissionDenied},
        {"cashier replaces the logo", kCashier, logo, StorageAccess::Write, std::nullopt},
        {"cashier writes a business's menu photo", kCashier, "restaurants/owner1/businesses/b1/menu_images/m1.jpg",
         StorageAccess::Write, std::nullopt},
        {"stranger reads", kStranger, logo, StorageAccess::Read, ErrorCode::PermissionDenied},
        {"signed out", kNobody, logo, StorageAccess::Read, ErrorCode::Unauthenticated},
        {"anyone reads app config", kStranger, video, StorageAccess::Read, std::nullopt},
        {"owner writes app config", kOwner, video, StorageAccess::Write, ErrorCode::PermissionDenied},
        {"maker writes app config", kMaker, video, StorageAccess::Write, std::nullopt},
        {"claim as text is no claim", kFakeMaker, video, StorageAccess::Write, ErrorCode::PermissionDenied},
        {"outside every tree", kMaker, "other/x.png", StorageAccess::Read, ErrorCode::PermissionDenied},
        {"restaurant root itself", kOwner, "restaurants/owner1", StorageAccess::Write, ErrorCode::PermissionDenied},
        {"climbing out", kOwner, "restaurants/owner1/../owner2/x.png", StorageAccess::Write,
         ErrorCode::InvalidArgument},
        {"empty segment", kOwner, "restaurants/owner1//x.png", StorageAccess::Write, ErrorCode::InvalidArgument},
        {"backslash", kOwner, "restaurants/owner1/a\\b.png", StorageAccess::Write, ErrorCode::InvalidArgument},
    };
    for (const auto &c : cases) {
        const auto refusal = checkStorageAccess(c.caller, c.path, c.access);
        // Stops at the first disagreement, so below this line both sides hold an error or neither
        // does, and reading *c.refusal is valid.
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value()) << c.name;
        if (refusal) {
            EXPECT_EQ(refusal->code(), *c.refusal) << c.name;
        }
    }
}

TEST(UploadLimits, TypesAndSizesByFolder) {
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0');
    // Plain filler without a media signature. The audio and video rows still expect it to pass,
    // whereas HTML sent as image/jpeg is refused for its bytes.
    const QByteArray mp4(100, 'v');
    struct Case {
        QString path;
        QString type;
        QByteArray bytes;
        bool ok;
    };
    // In the oversized row the image is 108 bytes plus 10 * 1024 * 1024, so it ends just above 10
    // MiB with a valid start, and size is the sole reason to refuse it. The type row with capitals
    // and a charset shows that case and parameters are ignored.
    const std::vector<Case> cases{
        {"restaurants/u/branding/logo.jpg", "image/jpeg", png, true},  // a PNG kept as ".jpg"
        {"restaurants/u/branding/logo.png", "Image/PNG; charset=x", png, true},
        {"restaurants/u/branding/logo.png", "text/html", png, false},
        {"restaurants/u/menu_images/m1.jpg", "image/jpeg", "<html><script>", false},
        {"restaurants/u/menu_images/m1.jpg", "image/jpeg", png + QByteArray(10 * 1024 * 1024, 'x'), false},
        {"restaurants/u/voice_orders/WO-1.m4a", "audio/mp4", mp4, true},
        {"restaurants/u/voice_orders/WO-1.m4a", "image/png", png, false},
        {"app_config/demo_videos/k.mp4", "video/mp4", mp4, true},
        {"app_config/demo_videos/k.mp4", "image/png", png, false},
        {"app_config/products/images/p_1.jpg", "image/jpeg", png, true},
    };
    for (const auto &c : cases) {
        // Stays true unless checkUpload throws; a refusal must also carry InvalidArgument,
        // whichever rule was broken.
        bool ok = true;
        try {
            checkUpload(c.path, c.type, c.bytes);
        } catch (const Error &e) {
            ok = false;
            EXPECT_EQ(e.code(), ErrorCode::InvalidArgument);
        }
        EXPECT_EQ(ok, c.ok) << c.path.toStdString() << " " << c.type.toStdString();
    }
}

}  // namespace
