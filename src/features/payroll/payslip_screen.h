#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/payroll/payslip_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <vector>

namespace features::payroll {

// One member's salary account: the overall position, the daily register of the chosen range
// with its payments and totals, the pay button for what the range still owes, the payment
// history, and the range's statement on WhatsApp. The range is shared by every payslip.
class PayslipScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit PayslipScreen(QString staffId, state::ProviderContainer &container, QWidget *parent = nullptr);
    // Pushes the payslip of `staffId` as a page.
    static void push(const QString &staffId, state::ProviderContainer &container);

private:
    struct PaymentLine {
        QWidget *line;
        QLabel *label;
        QLabel *amount;
    };
    struct DayRow {
        QWidget *box;
        QLabel *date;
        QLabel *badge;
        QLabel *amount;
        QVBoxLayout *payments;
        QWidget *divider;
        std::vector<PaymentLine> paymentLines{};  // the day's payments, set in place
    };
    struct HistoryCard {
        QWidget *card;
        QLabel *icon;
        QLabel *title;
        QLabel *detail;
        QLabel *amount;
    };
    void refresh() override;
    void present(const Payslip &slip);
    DayRow &dayRow(std::size_t index);
    HistoryCard &historyCard(std::size_t index);
    void choosePreset(int index);
    void pickCustomRange();
    void sendStatement();
    std::optional<PayslipInput> input();

    QString staffId_;
    std::optional<StaffMember> member_;
    double rangeBalance_ = 0;
    QLabel *title_;
    QPushButton *whatsApp_;
    QStackedWidget *states_;
    QWidget *loading_;
    QWidget *notFound_;
    QWidget *page_;
    QLabel *roleLine_;
    QLabel *position_;
    QLabel *positionAmount_;
    QLabel *positionLine_;
    ChipRow *chips_;
    QLabel *rangeLine_;
    QVBoxLayout *register_;
    std::vector<DayRow> days_;
    QLabel *totals_;
    QLabel *totalsRight_;
    AppButton *pay_;
    QVBoxLayout *history_;
    std::vector<HistoryCard> historyCards_;
    QLabel *noPayments_;
};

}  // namespace features::payroll
