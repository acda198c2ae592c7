#pragma once

#include "gateway_fixture.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include "core/utils/date_time.h"

#include <QCoroTask>

#include <memory>

// The device's boxes in a temporary folder, its gateway on an in-process engine as owner "u1",
// time on a manual clock.
class BackOfficeTest : public GatewayTest {
protected:
    BackOfficeTest() { setNow(DateTime::local(2025, 3, 10, 12)); }

    void setNow(const DateTime &at) { clock->setNowMicros(at.microsecondsSinceEpoch()); }
    static void run(QCoro::Task<> task) { testing_support::runTask(std::move(task)); }

    // A task started now and watched, for writes that wait on the cloud.
    struct Started {
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
    };
    static Started start(QCoro::Task<> task) {
        Started s;
        [](QCoro::Task<> t, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await std::move(t);
            *done = true;
        }(std::move(task), s.done);
        return s;
    }

    static QString doc(const QString &collection, const QString &id) {
        return QStringLiteral("restaurants/u1/") + collection + QLatin1Char('/') + id;
    }

    testing_support::LocalBoxes boxes;
};
