#pragma once

#include <QWidget>

class QVariantAnimation;

namespace features::assistant {

// Three dots in the accent colour that brighten in turn, once a second, while an answer is on its way.
class TypingDots : public QWidget {
    Q_OBJECT
public:
    explicit TypingDots(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *animation_;
    double value_ = 0;
};

}  // namespace features::assistant
