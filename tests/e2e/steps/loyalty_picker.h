#pragma once

#include <QString>

namespace e2e {

class Device;

// On the open loyalty settings page: the picker of `tile` ("earnItems", "rewardItem"), its first
// row after typing `search`, ticked (`several`, then done) or chosen.
void pickLoyaltyItem(Device &device, const QString &tile, const QString &search, bool several);

}  // namespace e2e
