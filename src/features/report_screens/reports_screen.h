#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/style_sheet_names.h"
#include "core/widgets/widgets_fwd.h"
#include "features/report_screens/report_sections.h"
#include "features/report_screens/section_documents.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace features::report_screens {

class BillHistoryView;
struct ReportSection;

// "Reports & Analytics": the period chips, the owner's shift bar, the section navigation (a
// sidebar from 860 wide, a chip strip below) and the shown section's figures; each section keeps
// its own scroll position. Only the shown section is built and only its own figures are followed.
class ReportsScreen : public QWidget {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    explicit ReportsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    static constexpr int kSidebarFromWidth = 860;

    const QString &shownSection() const { return selected_; }
    void selectSection(const QString &key);
    bool sidebarLayout() const { return sidebarLayout_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Page {
        QScrollArea *scroll = nullptr;
        QVBoxLayout *body = nullptr;
        QLabel *title = nullptr;
        QWidget *print = nullptr;
        QWidget *share = nullptr;
        std::any builtFrom;  // the inputs the section was built from, where they compare
    };
    void build();
    void refresh();
    // Builds the navigation the layout shows (the sidebar, or the chip strip on a narrow
    // screen) when it is not built for the current sections yet; the other waits until shown.
    void placeNavigation();
    void buildSidebar(const std::vector<ReportSection> &sections);
    void buildChips(const std::vector<ReportSection> &sections);
    void markSelected(const std::vector<ReportSection> &sections);
    Page &pageOf(const QString &key);
    void fillSection(Page &page, const QString &key);
    bool keepsItsFigures(Page &page, const QString &key, const SectionFigures &figures);
    void placeLayout();
    void onPeriodChip(int index);
    void pickCustomRange();
    QCoro::Task<std::optional<ReportDoc>> sectionDocument(QString key);
    // Builds the shown section's document, then hands it on; a failed build was already told.
    void withSectionDocument(std::function<QCoro::Task<>(QString period, ReportDoc doc)> use);
    // Runs the task; a failure is logged as "<what> failed: …" and shown as "<failure><error>".
    QCoro::Task<> guarded(QString what, QString failure, QCoro::Task<> task);
    void printSection();
    void shareSection();
    void exportCsv();
    void exportPdf();

    state::ProviderContainer &container_;
    state::ProviderWatcher *watcher_ = nullptr;
    QString selected_ = QStringLiteral("summary");
    QString navSignature_;
    QString sidebarFor_, chipsFor_;  // the sections each navigation was built for
    bool placed_ = false;            // sized once: the layout is known
    QString fadedSection_;  // the section whose fades were last started
    bool sidebarLayout_ = true;
    bool refreshStarted_ = false;
    ChipRow *periods_ = nullptr;
    QWidget *sidebar_ = nullptr;
    QVBoxLayout *sidebarItems_ = nullptr;
    ChipRow *navChips_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    PullToRefresh *pull_ = nullptr;
    BillHistoryView *billHistory_ = nullptr;
    std::map<QString, Page> pages_;
};

}  // namespace features::report_screens
