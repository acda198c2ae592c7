#include "features/waiter/voice_note_player.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using features::waiter::VoiceNotePlayer;

namespace {

// Records what would have been opened instead of starting the system's player.
struct Opened : QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

}  // namespace

TEST(VoiceNotePlayer, CaptionsAndOnlyWebLinksOpen) {
    EXPECT_EQ(VoiceNotePlayer::caption(75'400, false, "waiter voice"), QString::fromUtf8("🎙 1:15 · waiter voice"));
    EXPECT_EQ(VoiceNotePlayer::caption(9'000, true, "waiter voice"), QString::fromUtf8("🎙 0:09"));
    EXPECT_EQ(VoiceNotePlayer::caption(std::nullopt, false, "waiter voice"), QString::fromUtf8("🎙 Voice note"));

    Opened opened;
    for (const char *scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, &opened, "open");
    VoiceNotePlayer web("https://storage.example/v.m4a", 5'000, false, "waiter voice");
    QTest::mouseClick(&web, Qt::LeftButton);
    EXPECT_FALSE(web.failed());
    ASSERT_EQ(opened.urls.size(), 1);

    for (const char *link : {"file:///etc/passwd", "javascript:alert(1)", "not a link"}) {
        VoiceNotePlayer other(link, 5'000, false, "waiter voice");
        QTest::mouseClick(&other, Qt::LeftButton);
        EXPECT_TRUE(other.failed()) << link;
        EXPECT_EQ(other.text(), QString::fromUtf8("🎙 0:05 · waiter voice")) << "the mark changes, not the text";
    }
    EXPECT_EQ(opened.urls.size(), 1) << "nothing but http and https reached the system";
    for (const char *scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
}

#include "voice_note_player_test.moc"
