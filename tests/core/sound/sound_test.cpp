/*
 * Checks the chime, the haptics and the sound lookup through replaceable hooks: a player function,
 * an audio output and an observer. A replaced player runs inside winChime(), while the real chime
 * waits for the next turn of the event loop, so tests drain events before they look at what was
 * played. The hooks are set through free functions and outlast a test, so each test that sets one
 * clears it again. SoundTheme redirects the XDG data folders for as long as it lives.
 */
#include "core/sound/chime_output.h"
#include "core/sound/haptics.h"
#include "core/sound/sound_theme.h"
#include "core/sound/win_chime.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WinChime, TenCallsReturnAtOnceAndEachSounds) {
    int played = 0;
    setChimePlayer([&] { ++played; });
    for (int i = 0; i < 10; ++i) winChime();
    EXPECT_EQ(played, 10);
    // A player that throws must not reach the caller: a failed chime may not interrupt what it
    // accompanies.
    setChimePlayer([] { throw std::runtime_error("no sound device"); });
    EXPECT_NO_THROW(winChime());
    // An empty function removes the replacement and brings the real chime back.
    setChimePlayer({});
    // The real chime: queued for the next turn, never raising.
    for (int i = 0; i < 10; ++i) EXPECT_NO_THROW(winChime());
    testing_support::drainEvents();
}

TEST(Haptics, AreSilentUnlessObserved) {
    EXPECT_NO_THROW(haptics::heavyImpact());
    std::vector<haptics::Kind> seen;
    haptics::setObserver([&](haptics::Kind k) { seen.push_back(k); });
    haptics::selectionClick();
    haptics::mediumImpact();
    // The observer refers to a local vector, so it has to go before the test returns. The light
    // impact that follows also shows that nothing is recorded once it is gone.
    haptics::setObserver({});
    haptics::lightImpact();
    EXPECT_EQ(seen, (std::vector<haptics::Kind>{haptics::Kind::selectionClick, haptics::Kind::mediumImpact}));
}

// What the chime asked the audio layer for.
class FakeOutput : public ChimeOutput {
public:
    bool hasAudioOutput() override { return audio; }
    void play(const QString &file) override { played << file; }
    bool audio = true;
    QStringList played;
};

// A data folder holding the freedesktop theme's information sound, as Debian installs it.
class SoundTheme {
public:
    SoundTheme() : previous_(qgetenv("XDG_DATA_DIRS")), home_(qgetenv("XDG_DATA_HOME")) {
        QDir(dir_.path()).mkpath(QStringLiteral("share/sounds/freedesktop/stereo"));
        file = dir_.filePath(QStringLiteral("share/sounds/freedesktop/stereo/dialog-information.oga"));
        // The file stays empty: the lookup needs its presence, and the fake output records the
        // path without opening it.
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // This folder is named but not created here, so the search has to pass over it and go on
        // to the share folder, where the sound is.
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_DIRS", dir_.filePath(QStringLiteral("share")).toUtf8());
    }
    ~SoundTheme() {
        qputenv("XDG_DATA_DIRS", previous_);
        qputenv("XDG_DATA_HOME", home_);
    }
    void remove() { QFile::remove(file); }
    QString file;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    QByteArray home_;
};

#ifndef _WIN32
TEST(WinChime, OnLinuxItAsksTheAudioOutputForTheDesktopsInformationSound) {
    SoundTheme theme;
    FakeOutput output;
    // The chime is given the address of a local object, hence the reset to nullptr before the test
    // ends.
    setChimeOutput(&output);
    winChime();
    EXPECT_TRUE(output.played.isEmpty()) << "asked for on the next turn, not inside the call";
    testing_support::drainEvents();
    EXPECT_EQ(output.played, QStringList{theme.file});
    winChime();
    winChime();
    testing_support::drainEvents();
    EXPECT_EQ(output.played.size(), 3) << "every call sounds";

    // No audio output: nothing to play on, and the log says so once.
    output.audio = false;
    {
        LogCapture log;
        for (int i = 0; i < 3; ++i) winChime();
        testing_support::drainEvents();
        EXPECT_EQ(output.played.size(), 3);
        int lines = 0;
        for (const QString &line : log.lines()) lines += line.contains(QStringLiteral("[Chime] no audio output"));
        // At most one and not exactly one, since an earlier chime in the same process may already
        // have logged the notice.
        EXPECT_LE(lines, 1) << log.lines().join('\n').toStdString();
    }
    // Without the sound theme the bell stands in.
    output.audio = true;
    theme.remove();
    winChime();
    testing_support::drainEvents();
    // The count stays at 3 because the bell does not go through the audio output.
    EXPECT_EQ(output.played.size(), 3);
    setChimeOutput(nullptr);
}
#endif

TEST(SoundTheme, FindsTheSoundInTheFirstDataFolderThatHasIt) {
    SoundTheme theme;
    // Read after the theme is set up, because its constructor changes the variables the folders
    // come from.
    const QStringList dirs = xdgDataDirs();
    ASSERT_GE(dirs.size(), 2);
    EXPECT_EQ(freedesktopSound(QStringLiteral("dialog-information"), dirs), std::optional<QString>(theme.file));
    EXPECT_EQ(freedesktopSound(QStringLiteral("no-such-sound"), dirs), std::nullopt);
}

}  // namespace
