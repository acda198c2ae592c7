#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/order_edit_log.h"

#include <QWidget>

#include <memory>

namespace features::report_screens {

// "Removed & Cancelled": the order-edit log of the shared report period, live, with the counts
// and value of what left a kitchen ticket after it went.
class OrderAuditScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrderAuditScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

    ~OrderAuditScreen() override;

private:
    // One edit as its card shows it.
    struct ShownEdit {
        features::cashier::OrderEdit edit;
        QString billNumber;
        QString country;
        bool operator==(const ShownEdit &) const = default;
    };

    void refresh();
    // A loading, failed or empty state in place of the list; the same state stays as it is.
    void showMessage(const QString &key, const std::function<QWidget *()> &make);

    state::ProviderContainer &container_;
    state::ProviderWatcher *watcher_ = nullptr;
    ChipRow *periods_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *message_ = nullptr;
    QString messageKey_;
    QWidget *list_ = nullptr;
    QLabel *headerCounts_ = nullptr;
    QLabel *headerValue_ = nullptr;
    std::unique_ptr<widgets::KeyedRows<QString, ShownEdit>> rows_;
};

}  // namespace features::report_screens
