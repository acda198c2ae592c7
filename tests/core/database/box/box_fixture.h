/*
 * Gives the box tests a small record with its adapter and a fixture that runs a real store over a
 * temporary folder. A test opens boxes through the fixture and runs their tasks to completion one
 * at a time. To see what reached the disk it reopens the store or reads the file's bytes.
 */
#pragma once

#include "core/database/box/box_store.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace box::testing {

// A small record kept at the top level of a box.
struct Dish {
    QString name;
    double price = 0;
    std::optional<DateTime> addedAt;
    Link boxLink;

    // Compares boxLink too, so a dish with its link filled in differs from a plain one with the
    // same fields.
    bool operator==(const Dish &) const = default;
};

struct DishAdapter {
    static constexpr uint8_t typeId = 1;
    static constexpr const char *name = "Dish";
    static RecordBody write(const Dish &d) {
        RecordWriter w(typeId, 3);
        // A missing date is written as null, so the record has three fields either way.
        w.put(0, d.name).put(1, d.price).put(2, d.addedAt ? Value(*d.addedAt) : Value());
        return std::move(w).finish();
    }
    static Dish read(const RecordBody &body) {
        RecordReader r(body, name);
        return Dish{r.text(0), r.real(1), r.optionalDateTime(2), {}};
    }
};

// A store over a fresh folder, with helpers that run its tasks to completion.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = makeStore();
    }

    std::unique_ptr<BoxStore> makeStore() const {
        auto store = std::make_unique<BoxStore>();
        store->setFolder(dir_.path());
        store->registerAdapter<DishAdapter>();
        return store;
    }

    // Closes the store and opens the folder again, as the next start would.
    void reopen() {
        // The old store goes first; assigning directly would build the new one while the old still
        // had the folder open.
        store_.reset();
        store_ = makeStore();
    }

    TypedBox<Dish> &dishes(const QString &name = "dishes") {
        return *testing_support::runTask(store_->openBox<Dish>(name));
    }
    UntypedBox &values(const QString &name = "meta") { return *testing_support::runTask(store_->openUntypedBox(name)); }

    QString path(const QString &file) const { return dir_.filePath(file); }
    QByteArray bytes(const QString &file) const {
        QFile f(path(file));
        // A file that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const QString &file, const QByteArray &data) const {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    static void run(QCoro::Task<> task) { testing_support::runTask(std::move(task)); }

    QTemporaryDir dir_;
    // Declared after dir_ and so destroyed before it, while the folder still exists.
    std::unique_ptr<BoxStore> store_;
};

}  // namespace box::testing
