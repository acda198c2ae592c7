#pragma once

#include "core/state/providers.h"

#include <functional>

struct Bill;

namespace features::whatsapp {

// Stores a bill's new customer phone when the local store holds the bill, and pushes it;
// started without waiting (tests override it).
using BillPhoneSaver = std::function<void(const Bill &bill)>;
BillPhoneSaver deviceBillPhoneSaver();

inline const auto billPhoneSaverProvider = state::Provider<BillPhoneSaver>(
    QStringLiteral("billPhoneSaver"), [](state::Ref &) { return deviceBillPhoneSaver(); });

}  // namespace features::whatsapp
