// A waiter's voice note through the application's own cloud: recorded (a fake recorder that
// writes a small file), sent with the order, uploaded and attached in the background, opened
// from its link by a plain request without sign-in, and shown on the kitchen's ticket.

#include "app/cloud/default_cloud.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/services/client_services.h"
#include "features/kitchen/widgets/kitchen_order_ticket.h"
#include "features/waiter/voice_note_player.h"
#include "features/waiter/waiter_providers.h"
#include "features/waiter_tablet/taking/cart_confirm.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"

#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/storage_client.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using features::waiter::WaiterOrderService;
using namespace features::waiter_tablet;
using testing_support::runTask;

// The explicit length of 16 keeps the zero bytes, at which a plain C string would end. The literal
// is split after \x18 because the f that follows is a hex digit and would be read as part of the
// escape. With the 200 filler bytes the recording is 216 bytes long.
const QByteArray kRecording = QByteArray("\0\0\0\x18" "ftypM4A \0\0\0\0", 16) + QByteArray(200, 'a');

// Writes the recording's bytes on start, as a microphone would have.
class FileWritingPort final : public platform::VoiceRecorderPort {
public:
    // A file that cannot be opened gives false and leaves recording_ unset. On success the whole
    // recording is on disk before stop() is called, and closing the local QFile flushes it.
    QCoro::Task<bool> start(QString path, platform::VoiceRecordingSettings) override {
        path_ = path;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) co_return false;
        file.write(kRecording);
        recording_ = true;
        co_return true;
    }
    // Hands back the path given to the last start(), and writes nothing more to the file.
    QCoro::Task<std::optional<QString>> stop() override {
        recording_ = false;
        co_return std::optional<QString>(path_);
    }
    // Only the flag changes here: the file that start() wrote stays on disk.
    void cancel() override { recording_ = false; }
    bool isRecording() const override { return recording_; }

private:
    QString path_;
    bool recording_ = false;
};

// The content type is kept as well, since the test checks that the link serves the note as audio.
struct Fetched {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

QCoro::Task<Fetched> fetch(QUrl url) {
    QNetworkAccessManager network;
    // The reply is declared after its parent, the manager, so it is destroyed first and not
    // deleted twice.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    co_await reply.get();
    co_return Fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

using testing_support::waitUntil;

// The steps depend on each other: sign-in gives the uid, the uid names the restaurant's folder,
// the sent order gives the id under which the note is uploaded, and the stored order gives the
// link. Sign-out comes after the last storage call that uses the session and before the plain
// fetch.
TEST(VoiceNoteCloudTest, ARecordedNoteIsUploadedAttachedOpensWithoutSignInAndShowsOnTheTicket) {
    qputenv("ZERBANO_TEST_PHONE_NUMBERS", "+919876543210=111111");
    QTemporaryDir dir;
    runTask(default_cloud::startEmbedded(dir.filePath("device")));
    qunsetenv("ZERBANO_TEST_PHONE_NUMBERS");
    QString verificationId;
    default_cloud::auth()->verifyPhoneNumber(
        "+919876543210", 120'000, std::nullopt,
        {[&](const QString &id, std::optional<qint64>) { verificationId = id; }, {}, {}, {}});
    // The id comes through the callback, and the sign-in below cannot be made without it.
    ASSERT_TRUE(waitUntil([&] { return !verificationId.isEmpty(); }));
    const QString uid = runTask(default_cloud::auth()->signInWithPhoneCredential({verificationId, "111111"})).uid;

    // The uid is captured by value, so the store goes on naming this restaurant after the sign-out
    // further down.
    firebase::ClientCloudStore store([uid]() -> std::optional<QString> { return uid; });
    FirebaseService::setStore(&store);
    firebase::connectCloudServices(default_cloud::functions(), default_cloud::auth(), default_cloud::storage());
    testing_support::TestDevice device;
    device.session.insert(QStringLiteral("uid"), uid);

    VoiceAudioRecorder recorder(std::make_unique<FileWritingPort>(), dir.path());
    ASSERT_TRUE(runTask(recorder.start()).ok());
    const std::optional<VoiceRecordingResult> recording = runTask(recorder.stop());
    ASSERT_TRUE(recording);
    ASSERT_TRUE(QFile::exists(recording->path));

    // A voice-only order for table 4, seat 2, sent as SEND TO KITCHEN sends it.
    OrderDraft draft;
    // Table and seat return below as the strings "4" and "2" in the uploaded file's metadata.
    draft.table = 4;
    draft.seat = 2;
    StaffMember waiter;
    waiter.id = QStringLiteral("w1");
    waiter.name = QStringLiteral("Asha");
    draft.waiter = waiter;
    draft.voicePath = recording->path;
    // 4'200 ms is stored unrounded with the order, while the ticket shows whole seconds: 4.2 s
    // reads 0:04.
    draft.voiceDurationMs = 4'200;
    state::ProviderContainer container;
    const ConfirmOutcome sent =
        runTask(confirmOrder(container.read(orderGatewayProvider), draft, DateTime::now()));
    ASSERT_EQ(sent.kind, ConfirmOutcome::Kind::sent) << sent.message.toStdString();
    applySentOrder(container, sent);

    // Declared before the subscription, whose callback writes to it, so it is still alive when the
    // subscription is destroyed.
    std::optional<WaiterOrder> stored;
    const state::Subscription following = container.read(features::waiter::waiterOrderServiceProvider)
                                              .streamOrderById(sent.order.id)
                                              .listen([&](const std::optional<WaiterOrder> &o) { stored = o; });
    // The stream may first deliver the order without a link, so waiting for the order alone would
    // end too early.
    ASSERT_TRUE(waitUntil([&] { return stored && stored->voiceRecordingUrl; })) << "the note was not attached";
    EXPECT_EQ(stored->voiceRecordingDurationMs, std::optional<int64_t>(4'200));
    // The local copy may go a moment after the link appears, so its removal has its own wait.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(recording->path); })) << "the local file stays";

    // The object is named after the order, so its path can be built from the uid and the order id
    // alone.
    const auto described = runTask(default_cloud::storage()->describe(
        QStringLiteral("restaurants/%1/voice_orders/%2.m4a").arg(uid, sent.order.id)));
    const QMap<QString, QString> metadata{
        {"orderId", sent.order.id}, {"tableNumber", "4"}, {"seatNumber", "2"}};
    EXPECT_EQ(described.metadata, metadata);

    runTask(default_cloud::auth()->signOut());
    const Fetched file = runTask(fetch(QUrl(*stored->voiceRecordingUrl)));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.contentType, "audio/mp4");
    // Comparing the full bytes, zeros included, shows that the note was not cut or changed on its
    // way up and down.
    EXPECT_EQ(file.body, kRecording);

    // The ticket is built from the last order the stream delivered, with its link and duration.
    features::kitchen::KitchenOrderTicket ticket(*stored, container);
    const auto chips = ticket.findChildren<features::waiter::VoiceNotePlayer *>();
    // This must hold before first() is used below, which needs a list that is not empty.
    ASSERT_EQ(chips.size(), 1);
    EXPECT_TRUE(chips.first()->text().contains(QStringLiteral("0:04"))) << chips.first()->text().toStdString();

    // The service was given the address of a local object, so it must let go of it before the test
    // returns.
    FirebaseService::setStore(nullptr);
}

}  // namespace
