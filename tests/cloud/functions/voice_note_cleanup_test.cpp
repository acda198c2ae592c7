/*
 * Checks that an order's voice note is removed once the order is billed, completed, cancelled or
 * deleted, and not while it is still running. Notes go in through the file service, while orders
 * are written through a Firestore client on the same engine, so document changes are what set the
 * cleanup off. Each write or removal drains the pending events before the test looks at the file
 * again.
 */
#include "functions_fixture.h"

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"

using namespace functions_testing;

namespace {

class VoiceNoteCleanupTest : public FunctionsWorld {
protected:
    VoiceNoteCleanupTest() : link(std::make_shared<cloud::InProcessTransport>(engine, owner("own1"))) {
        db = cloud::Firestore::connect(link);
    }
    // The merge matters: a later write of the status alone must keep voiceRecordingUrl, since
    // without it the cleanup leaves the note in place. The clock moves first, so successive writes
    // do not share a time.
    void write(const QString &path, const QVariantMap &data) {
        clock->advance(1);
        testing_support::runTask(db.doc(path).set(data, cloud::SetOptions::merge()));
        testing_support::drainEvents();
    }
    void remove(const QString &path) {
        testing_support::runTask(db.doc(path).remove());
        testing_support::drainEvents();
    }
    void storeNote(const QString &orderId) {
        services.files().put(owner("own1"), note(orderId), "audio/mp4", "m4a bytes");
    }
    // The order id alone names the file, under the owner's root even when the order belongs to a
    // further business.
    static QString note(const QString &orderId) { return "restaurants/own1/voice_orders/" + orderId + ".m4a"; }
    // Takes an order id and asks the file service, hiding the fixture's stored(), which takes a
    // document path. A cloud::Error from describe is read as "no such note".
    bool stored(const QString &orderId) {
        try {
            services.files().describe(owner("own1"), note(orderId));
            return true;
        } catch (const cloud::Error &) {
            return false;
        }
    }

    std::shared_ptr<cloud::InProcessTransport> link;
    // A placeholder until the constructor body connects the client through link.
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

TEST_F(VoiceNoteCleanupTest, ANoteStaysWhileItsOrderRunsAndGoesWhenTheOrderIsDoneWith) {
    struct Case {
        QString order;
        QString endStatus;  // empty: the order is deleted
    };
    const Case cases[] = {{"WO-1", "billed"}, {"WO-2", "completed"}, {"WO-3", "cancelled"}, {"WO-4", ""}};
    for (const Case &c : cases) {
        const QString path = "restaurants/own1/waiter_orders/" + c.order;
        storeNote(c.order);
        // The URL does not point at the stored note. Its presence marks the order as having a
        // recording, while the file is found by the order id.
        write(path, {{"id", c.order}, {"status", "placed"}, {"voiceRecordingUrl", "https://files/x"}});
        write(path, {{"status", "ready"}});
        EXPECT_TRUE(stored(c.order)) << c.order.toStdString() << " while the kitchen still needs it";
        // A deleted order has no fields left to read, so the cleanup must learn of the recording
        // from the document as it was before.
        if (c.endStatus.isEmpty())
            remove(path);
        else
            write(path, {{"status", c.endStatus}});
        EXPECT_FALSE(stored(c.order)) << c.order.toStdString();
    }
}

TEST_F(VoiceNoteCleanupTest, AFurtherBusinessesNoteLivesUnderTheOwnerAndOtherNotesStay) {
    storeNote("WO-7");
    storeNote("WO-8");
    write("restaurants/own1/businesses/b1/waiter_orders/WO-7",
          {{"id", "WO-7"}, {"status", "billed"}, {"voiceRecordingUrl", "https://files/y"}});
    EXPECT_FALSE(stored("WO-7"));
    // Billed without a recording of its own: a note of that name is not its to remove.
    write("restaurants/own1/waiter_orders/WO-8", {{"id", "WO-8"}, {"status", "billed"}});
    EXPECT_TRUE(stored("WO-8"));
    EXPECT_EQ(cloud::functions::VoiceNoteCleanup::notePathAfter(
                  cloud::RemoteDocument{"restaurants/own1/bills/WO-8", false, {}, 1, {}, {}}),
              std::nullopt);
}

}  // namespace
