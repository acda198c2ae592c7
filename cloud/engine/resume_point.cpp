#include "cloud/engine/resume_point.h"

namespace cloud::engine {

namespace {

thread_local const ResumePoint *current = nullptr;

}  // namespace

void toEventLoop(std::function<void()> work) {
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    else
        work();
}

ResumePoint currentResumePoint() {
    return current ? *current : ResumePoint(toEventLoop);
}

ResumeHere::ResumeHere(ResumePoint point) : point_(std::move(point)), previous_(current) {
    current = &point_;
}

ResumeHere::~ResumeHere() {
    current = previous_;
}

}  // namespace cloud::engine
