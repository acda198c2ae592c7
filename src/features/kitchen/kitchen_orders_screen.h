#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/kitchen/kitchen_board.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace features::kitchen {

class KitchenOrderTicket;
class KitchenColumn;

// The kitchen's home: the live orders in NEW, COOKING and READY as tickets, the top bar with the
// view switch and the kitchen's controls, and the cook-time footer. The board's figures live in
// a KitchenBoard; this screen forwards the lists and the one-second tick to it.
class KitchenOrdersScreen : public QWidget {
    Q_OBJECT
public:
    enum class ViewMode { board, summary, menu };

    explicit KitchenOrdersScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~KitchenOrdersScreen() override;

    const KitchenBoard &board() const { return board_; }
    ViewMode viewMode() const { return viewMode_; }
    bool soundOn() const { return soundOn_; }
    bool flashing() const { return flashing_; }
    void setViewMode(ViewMode mode);
    // One second of the display's clock: pills, tones, the void window, hidden-by-age.
    void tick();
    void confirmLogout();
    // The phone's overflow of the top bar: printer, stock, refresh, help and logout.
    void openMore();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void afterFrame();
    void buildTopBar();
    void layoutTopBar();
    void styleViewToggle();
    void renderBoard();
    void renderFooter();
    void flashColumn();
    void toggleFullscreen();
    void leave();
    void scheduleTick();

    state::ProviderWatcher *watcher_;
    KitchenBoard board_;
    ViewMode viewMode_ = ViewMode::board;
    bool soundOn_ = true;
    bool fullscreen_ = false;
    bool flashing_ = false;
    bool afterFramePending_ = false;
    bool leaving_ = false;
    uint64_t tickTimer_ = 0;
    uint64_t flashTimer_ = 0;
    bool listSeen_ = false;
    int layoutShape_ = -1;
    Orders latestVoids_;
    Orders lastListed_;
    int hiddenByAge_ = 0;
    bool tablet_ = true;

    QVBoxLayout *page_;
    QWidget *orbs_;
    QWidget *grid_;
    QWidget *topBar_ = nullptr;
    QLabel *activeCount_ = nullptr;
    QWidget *scopePill_ = nullptr;
    QLabel *scopeIcon_ = nullptr;
    QLabel *scopeText_ = nullptr;
    QBoxLayout *liveRow_ = nullptr;
    QToolButton *soundButton_ = nullptr;
    QToolButton *printerButton_ = nullptr;
    QToolButton *fullscreenButton_ = nullptr;
    QToolButton *backButton_ = nullptr;
    QToolButton *moreButton_ = nullptr;
    QToolButton *stockButton_ = nullptr;
    QToolButton *refreshButton_ = nullptr;
    QToolButton *logoutButton_ = nullptr;
    QWidget *helpButton_ = nullptr;
    QWidget *viewToggle_ = nullptr;
    QWidget *controls_ = nullptr;
    QWidget *titleBlock_ = nullptr;
    QWidget *reconnecting_;
    QStackedWidget *body_;
    QWidget *boardPage_;
    QBoxLayout *columnsLayout_;
    QBoxLayout *phoneControls_ = nullptr;
    KitchenColumn *columns_[3];
    QWidget *displayOff_;
    QWidget *summaryHost_;
    QPointer<QWidget> summary_;
    QPointer<QWidget> menu_;
    QWidget *footer_;
    QLabel *footerValues_[4];
    QWidget *hiddenStat_;
    QWidget *hiddenRule_ = nullptr;
};

}  // namespace features::kitchen
