#pragma once

// For tests that link zerbano_database.

#include "core/database/database_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

namespace testing_support {

// The device's boxes, opened by DatabaseService in a temporary folder for the life of this
// object (one test), then closed and forgotten.
class LocalBoxes {
public:
    LocalBoxes() {
        if (!dir_.isValid() || !QDir().mkpath(dir_.filePath("Local"))) {
            throw std::runtime_error("no temporary folder for the boxes");
        }
        runTask(DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
    }
    ~LocalBoxes() { DatabaseService::shutdown(); }
    // Closes the boxes and opens them again from their files, as a restart does.
    void reopen() {
        DatabaseService::shutdown();
        runTask(DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
    }
    LocalBoxes(const LocalBoxes &) = delete;
    LocalBoxes &operator=(const LocalBoxes &) = delete;

private:
    QTemporaryDir dir_;
};

}  // namespace testing_support
