/*
 * Checks the caption of a voice note and which links a click may open. URL handlers for http and
 * https send opened links to a local recorder, so a web link adds one entry, while other links
 * mark the player as failed and leave that list unchanged.
 */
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
    // Durations are cut to whole seconds, so 75,400 ms reads 1:15, and minutes run past the hour,
    // so 3,600,000 ms reads 60:00. The compact form drops the icon and the label.
    struct Case {
        std::optional<int64_t> ms;
        bool compact;
        const char *label;
        const char *caption;
    } cases[] = {
        {75'400, false, "waiter voice", "🎙 1:15 · waiter voice"},
        {65'400, true, "waiter voice", "1:05"},
        {7'000, false, "customer voice", "🎙 0:07 · customer voice"},
        {60'000, true, "waiter voice", "1:00"},
        {3'600'000, false, "waiter voice", "🎙 60:00 · waiter voice"},
        {std::nullopt, false, "customer voice", "🎙 Voice note · customer voice"},
        {std::nullopt, true, "customer voice", "Voice note"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VoiceNotePlayer::caption(c.ms, c.compact, c.label), QString::fromUtf8(c.caption)) << c.caption;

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
    // The handlers point at a local object, so they must be removed before it goes out of scope.
    for (const char *scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
}

#include "voice_note_player_test.moc"
