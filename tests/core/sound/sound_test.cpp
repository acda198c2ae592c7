#include "core/sound/haptics.h"
#include "core/sound/win_chime.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(WinChime, TenCallsReturnAtOnceAndEachSounds) {
    int played = 0;
    setChimePlayer([&] { ++played; });
    for (int i = 0; i < 10; ++i) winChime();
    EXPECT_EQ(played, 10);
    setChimePlayer([] { throw std::runtime_error("no sound device"); });
    EXPECT_NO_THROW(winChime());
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
    haptics::setObserver({});
    haptics::lightImpact();
    EXPECT_EQ(seen, (std::vector<haptics::Kind>{haptics::Kind::selectionClick, haptics::Kind::mediumImpact}));
}

}  // namespace
