/*
 * Lays out order entry for the current width and keeps the phone's bill bar in step with the cart.
 * A resize and a change seen by the watcher both lead to refresh(), which asks cashierViewFor()
 * for the view, has layOut() rebuild the body when the wide flag flips, and then fills the bar on
 * the phone. The top bar outlives such rebuilds, while the grid, the bill panel and the bar belong
 * to the body and go with it. The bill panel comes from an optional factory; without one there is
 * neither panel nor bar.
 */
#include "features/cashier/screen/order_entry.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/cashier_top_bar.h"
#include "features/cashier/screen/cashier_view_model.h"
#include "features/cashier/screen/menu_grid_panel.h"
#include "features/cashier/screen/object_names.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/shift_gate.h"
#include "features/settings/region_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

// The phone's bill bar: accent ground, top corners of 20.
class BillBar : public QWidget {
    Q_OBJECT
public:
    explicit BillBar(QWidget *parent = nullptr) : QWidget(parent) {
        setObjectName(names::kBillBar);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 14, 20, 14);
        row->setSpacing(10);
        TextStyle onAccent = AppTypography::bodyLarge();
        onAccent.weight = 700;
        onAccent.color = AppColors::background();
        row->addWidget(Icon::label(Icon::receipt, AppColors::background(), 22, this));
        items_ = styledLabel(QString(), onAccent);
        items_->setObjectName(names::kBillBarItems);
        row->addWidget(items_);
        row->addStretch(1);
        TextStyle money = AppTypography::priceMedium();
        money.color = AppColors::background();
        amount_ = styledLabel(QString(), money);
        row->addWidget(amount_);
        row->addWidget(Icon::label(Icon::expandLess, AppColors::background(), 24, this));
    }
    // Hides QWidget::show() for callers holding a BillBar: it sets the texts only, and
    // refreshBillBar() decides on visibility separately.
    void show(int64_t items, const QString &amount) {
        items_->setText(billBarItemsText(items));
        amount_->setText(amount);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::neonGreen());
        QPainterPath path;
        const QRectF r = rect();
        // Runs clockwise from the bottom left. Each quadTo takes the true corner as its control
        // point, curving between the points 20 away on either side; the bottom corners stay
        // square.
        path.moveTo(r.bottomLeft());
        path.lineTo(r.left(), r.top() + 20);
        path.quadTo(r.topLeft(), QPointF(r.left() + 20, r.top()));
        path.lineTo(r.right() - 20, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 20));
        path.lineTo(r.bottomRight());
        path.closeSubpath();
        p.drawPath(path);
    }

private:
    QLabel *items_;
    QLabel *amount_;
};

}  // namespace

OrderEntry::OrderEntry(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kOrderEntry);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new CashierTopBar(container, this);
    column->addWidget(topBar_);
    column->addWidget(dividerLine(this));
    // Must exist before layOut(), which takes the container and the counter entries from it.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    // Builds a body from the width alone, because refresh() skips layOut() for views other than
    // the two entry ones and gridPanel() would then return null.
    layOut(ResponsiveLayout::isTabletWidth(width()));
    watcher_->rebuild();
}

void OrderEntry::resizeEvent(QResizeEvent *event) {
    // width() already holds the new size when this event arrives, so refresh() decides on the new
    // width.
    QWidget::resizeEvent(event);
    refresh();
}

void OrderEntry::refresh() {
    const CashierView view = cashierViewFor(watcher_->watch(dayclose::counterPickRequiredProvider),
                                            watcher_->watch(dayclose::currentCashSessionProvider), width());
    // For the remaining views the body is left as it is, so the grid survives until order entry is
    // due again.
    if (view == CashierView::wideEntry || view == CashierView::phoneEntry) layOut(view == CashierView::wideEntry);
    if (!wide_) refreshBillBar();
}

void OrderEntry::layOut(bool wide) {
    // laidOut_ lets the first call through even though wide_ starts as false; later calls on the
    // same side keep the existing widgets.
    if (laidOut_ && wide == wide_) return;
    laidOut_ = true;
    wide_ = wide;
    // Deletion waits for the event loop, so a handler still running inside the old body does not
    // return into a destroyed widget.
    if (body_) body_->deleteLater();
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    // The old bar goes with the old body; null tells refreshBillBar() that there is nothing to
    // fill.
    billBar_ = nullptr;
    grid_ = new MenuGridPanel(wide, watcher_->container(), body_);
    const CounterEntries entries = watcher_->read(counterEntriesProvider);
    if (wide) {
        auto *row = new QHBoxLayout(body_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Stretch 6 against the panel's 4 gives the grid about 60 % of the width beside the
        // divider, or all of it without a panel.
        row->addWidget(grid_, 6);
        // The factory may be unset or return null; both cases leave out the divider too.
        QWidget *panel = entries.billPanel ? entries.billPanel(body_, PanelHost::Wide) : nullptr;
        if (panel) {
            row->addWidget(dividerLine(body_, true));
            row->addWidget(panel, 4);
        }
        return;
    }
    auto *column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(grid_, 1);
    if (entries.billPanel) {
        billBar_ = new BillBar(body_);
        HandTap::Handlers tap;
        tap.onTap = [this] { showBillSheet(); };
        HandTap::on(billBar_, std::move(tap));
        // The way to the bill stays clear of the snack bars.
        SnackBarHost::keepClear(billBar_);
        column->addWidget(billBar_);
    }
}

void OrderEntry::refreshBillBar() {
    const CurrentOrder &cart = watcher_->watch(currentOrderProvider);
    const RegionConfig &region = *watcher_->watch(regionProvider);
    // Checked only after both watch() calls, so the cart and the region are watched even while
    // there is no bar.
    if (!billBar_) return;
    billBar_->setVisible(!cart.isEmpty());
    // The cast holds because layOut() is the only place that sets billBar_, and it stores a
    // BillBar or null.
    static_cast<BillBar *>(billBar_)->show(cart.itemCount(), region.money(cart.subtotal()).trimmed());
}

void OrderEntry::showBillSheet() {
    // Read and checked again because this method is public and can be called without a bill bar on
    // screen.
    const CounterEntries entries = watcher_->read(counterEntriesProvider);
    if (!entries.billPanel) return;
    auto *content = new QWidget;
    content->setObjectName(names::kBillSheet);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 0);
    column->addWidget(entries.billPanel(content, PanelHost::PhoneSheet), 1);
    openBottomSheet(this, content, SheetOptions{0.9, true});
}

}  // namespace features::cashier

#include "order_entry.moc"
