#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/customers/customer_report_model.h"

#include <QWidget>

#include <memory>
#include <vector>

class RegionConfig;

namespace features::customers {

// "/customer-report": every customer known by phone with orders, spend and last order; search,
// New / Repeated, the CSV export, and a tap opens the customer's bills. Reads only, the saved
// customers through the address book of `container`.
class CustomerReportScreen : public QWidget {
    Q_OBJECT
public:
    // Its phones are read by the rules of the container's region.
    explicit CustomerReportScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~CustomerReportScreen() override;
    void load();

private:
    void showRows();
    static QWidget *customerCard(const CustomerRow &row, const RegionConfig &region);
    void downloadCsv();

    state::ProviderContainer *container_;
    const RegionConfig &region_;
    std::vector<CustomerRow> rows_;
    bool loading_ = true;
    int loads_ = 0;
    CustomerSegment segment_ = CustomerSegment::all;
    IconButton *download_;
    PullToRefresh *pull_;
    QLabel *progress_;
    QWidget *controls_;
    AppTextField *search_;
    ChipRow *segments_;
    QLabel *shown_;
    QLabel *total_;
    QVBoxLayout *tiles_;
    QLabel *empty_;
    std::unique_ptr<widgets::KeyedRows<QString, CustomerRow>> cards_;
};

// One customer's page: phone, address, orders and spend counted from the stored bills afresh,
// and the order history.
class CustomerDetailScreen : public QWidget {
    Q_OBJECT
public:
    CustomerDetailScreen(CustomerRow row, const RegionConfig &region, QWidget *parent = nullptr);
};

void registerCustomersPages();

}  // namespace features::customers
