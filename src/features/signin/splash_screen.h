#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

class Navigator;
class QVariantAnimation;

namespace features::signin {

// The first screen of every run ("/"): the product's start screen for at least two seconds
// while the start routing finds the home of the stored session.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    // `route` false: only the look (pictures).
    explicit SplashScreen(Navigator &navigator, bool route = true, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startRouting();

    Navigator &navigator_;
    QVariantAnimation *glow_;
    QVariantAnimation *turn_;
    Spinner *spinner_;
    int logoSide_ = 180;
    qint64 createdAtMs_ = 0;
};

}  // namespace features::signin
