#pragma once

#include "core/widgets/style_sheet_names.h"
#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/dashboard/dashboard_figures.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct RestaurantSettings;

namespace features::dashboard {

// The owner's and manager's home ("/dashboard"): the chosen day's figures from the local bills,
// the quick tiles into the back office, the day's bills with their actions and the voided bills.
// It keeps no state of its own: the day and the number of listed bills live in providers.
class DashboardScreen : public QWidget {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    explicit DashboardScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~DashboardScreen() override;

    // Runs the pull's refresh now (tests, the refresh key).
    void refreshFromCloud();
    int listedBills() const { return listedBills_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A listed bill with whether the owner sees it (the owner's menu has more entries).
    using ListedBill = std::pair<Bill, bool>;
    using VoidedLine = std::pair<Bill, bool>;  // the bill, and a rule over it

    // The screen's sections, built once, top to bottom.
    void build();
    QHBoxLayout *topBar();
    PullToRefresh *pullToRefresh(QScrollArea *scroll);
    QWidget *salesFigures(QWidget *bodyWidget);
    void addPayments(QVBoxLayout *body, QWidget *bodyWidget);
    void addRecentBills(QVBoxLayout *body, QWidget *bodyWidget);
    QWidget *voidedSection(QWidget *bodyWidget);
    void elideTitle();
    void refresh();
    void refreshTopBar(const DateTime &chosen, bool isOwner, const QString &name);
    void refreshSales(const DashboardData &data);
    void refreshTiles(bool isOwner);
    void refreshOrderTypes(const DashboardData &data);
    void refreshPayments(const DashboardData &data);
    void refreshBills(const DashboardData &data, int64_t shown, bool isOwner);
    void refreshVoided(const Bills &voided);
    void afterFrame();
    void openRowAction(int action, const Bill &bill);
    void pickDay();

    state::ProviderWatcher *watcher_;
    static constexpr int kCaretSide = 24;
    QPushButton *title_ = nullptr;
    QLabel *caret_ = nullptr;
    QString fullTitle_;
    QPushButton *prev_ = nullptr;
    QPushButton *chip_ = nullptr;
    QPushButton *next_ = nullptr;
    QPushButton *today_ = nullptr;
    PullToRefresh *pull_ = nullptr;
    QBoxLayout *salesFigures_ = nullptr;
    PriceText *sales_ = nullptr;
    QLabel *taxHeading_ = nullptr;
    PriceText *tax_ = nullptr;
    QLabel *orders_ = nullptr;
    QLabel *discounts_ = nullptr;
    QGridLayout *tiles_ = nullptr;
    QGridLayout *orderTypes_ = nullptr;
    QHBoxLayout *payments_ = nullptr;
    QScrollArea *paymentScroll_ = nullptr;
    QWidget *billsCard_ = nullptr;
    QVBoxLayout *billRows_ = nullptr;
    QLabel *noBills_ = nullptr;
    std::unique_ptr<widgets::KeyedRows<QString, ListedBill>> billRowsKept_;
    QPushButton *loadMore_ = nullptr;
    QLabel *allShown_ = nullptr;
    QWidget *voided_ = nullptr;
    QLabel *voidedCount_ = nullptr;
    QVBoxLayout *voidedRows_ = nullptr;
    int listedBills_ = 0;
    std::unique_ptr<widgets::KeyedRows<QString, VoidedLine>> voidedKept_;
    // The voided lines waiting for the turn after the first frame.
    std::optional<std::vector<std::pair<QString, VoidedLine>>> pendingVoided_;
    DashboardData shownFigures_;
    std::shared_ptr<RestaurantSettings> shownSettings_;
    bool figuresShown_ = false;
    QStringList tilesShown_;
    bool frameQueued_ = false;
};

}  // namespace features::dashboard
