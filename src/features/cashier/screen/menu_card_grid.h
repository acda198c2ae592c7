#pragma once

#include <QListView>
#include <QPoint>

class QTimer;

namespace features::cashier {

class MenuCardDelegate;

// The lazy grid of cards: a tap gives `cardTapped`; holding a card for 300 ms lifts it, and a
// drop on another card gives `reorderRequested` with both rows (a card never takes itself).
class MenuCardGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int kLiftMs = 300;
    static constexpr int kGap = 8;
    static constexpr double kAspect = 0.72;  // width / height

    MenuCardGrid(MenuCardDelegate *delegate, bool tablet, QWidget *parent = nullptr);

signals:
    void cardTapped(int row);
    void reorderRequested(int fromRow, int toRow);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void lift();
    void layoutCards();
    void setDropRow(int row);

    MenuCardDelegate *delegate_;
    QTimer *liftTimer_;
    bool tablet_;
    int pressedRow_ = -1;
    int liftedRow_ = -1;
    QPoint pressAt_;
};

}  // namespace features::cashier
