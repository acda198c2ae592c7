#pragma once

// A share sheet that records what it was given instead of showing anything.
#include "platform/share_sheet.h"

#include <QString>

#include <vector>

namespace testing_support {

class RecordingShareSheet : public platform::ShareSheet {
public:
    struct Shared {
        QString path;  // empty for a text alone
        QString text;
        QString subject;
        QString mimeType{};
    };
    QCoro::Task<> shareFile(QString path, QString text, QString subject, QString mimeType = {}) override {
        shared.push_back({path, text, subject, mimeType});
        co_return;
    }
    QCoro::Task<> shareText(QString text, QString subject) override {
        shared.push_back({QString(), text, subject});
        co_return;
    }
    std::vector<Shared> shared;
};

}  // namespace testing_support
