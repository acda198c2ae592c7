/*
 * Turns pulls on watched scroll areas into an asynchronous refresh. A filter on each viewport
 * measures drags and adds up wheel turns; either one reaching kPullDistance leads to startRefresh,
 * which shows the spinner, awaits the callback's task, then hides the spinner and emits
 * refreshFinished. The events are passed on, so the areas still scroll.
 */
#include "core/widgets/pull_to_refresh.h"

#include "core/theme/app_colors.h"
#include "core/utils/log.h"
#include "core/widgets/spinner.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

PullToRefresh::PullToRefresh(QWidget *content, QWidget *parent) : QWidget(parent), spinner_(new Spinner(24, this)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    spinner_->setColor(AppColors::neonGreen());
    spinner_->setObjectName(QStringLiteral("pullToRefresh.spinner"));
    spinner_->hide();
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addWidget(content, 1);
}

void PullToRefresh::watch(QAbstractScrollArea *area) {
    areas_.emplace_back(area);
    // A scroll area receives its mouse and wheel events on the viewport, so the filter goes there,
    // and atTop compares against the viewport as well.
    area->viewport()->installEventFilter(this);
}

bool PullToRefresh::atTop(QObject *watched) const {
    for (const auto &area : areas_) {
        // The areas are held as QPointer: one that has been deleted reads as null and is skipped.
        if (area && area->viewport() == watched) return area->verticalScrollBar()->value() == area->verticalScrollBar()->minimum();
    }
    return false;
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // -1 means no drag counts. A press made below the top stays uncounted even if the drag
        // then scrolls up to it.
        dragStartY_ = atTop(watched) ? int(static_cast<QMouseEvent *>(event)->position().y()) : -1;
        break;
    case QEvent::MouseMove:
        if (dragStartY_ >= 0 && int(static_cast<QMouseEvent *>(event)->position().y()) - dragStartY_ >= kPullDistance) {
            // Reset before the refresh starts, so one drag triggers once however far it goes on. A
            // press at 10 triggers at 74.
            dragStartY_ = -1;
            pulled(kPullDistance);
        }
        break;
    case QEvent::MouseButtonRelease:
        dragStartY_ = -1;
        break;
    case QEvent::Wheel: {
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (dy > 0 && atTop(watched)) {
            // Steps of 120 add up to 30, 60, 90, so the third one passes 64. A turn the other way,
            // or one away from the top, starts the sum again.
            wheelPull_ += dy / 4;
            if (wheelPull_ >= kPullDistance) {
                wheelPull_ = 0;
                pulled(kPullDistance);
            }
        } else {
            wheelPull_ = 0;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PullToRefresh::pulled(int) {
    startRefresh();
}

void PullToRefresh::startRefresh() {
    if (refreshing_ || !onRefresh_) return;
    refreshing_ = true;
    spinner_->show();
    // The pointer and the callback are parameters because a coroutine copies those into its frame;
    // captures would be gone with the temporary lambda after the first suspension.
    [](QPointer<PullToRefresh> self, Refresh refresh) -> QCoro::Task<> {
        try {
            auto running = refresh();
            co_await running;
        } catch (const std::exception &e) {
            // A refresh that throws a std::exception is logged and then ends like any other, with
            // refreshFinished emitted.
            logLine(QStringLiteral("[PullToRefresh] %1").arg(QString::fromUtf8(e.what())));
        }
        // The widget may have been deleted during the await. The flag is cleared before the
        // signal, so a slot may start the next refresh.
        if (!self) co_return;
        self->refreshing_ = false;
        self->spinner_->hide();
        emit self->refreshFinished();
    }(QPointer<PullToRefresh>(this), onRefresh_);
}
