#pragma once

#include <QPushButton>

// A flat text button that shows as much of its text as fits, cut with an ellipsis, and the whole
// text as its tooltip; it asks for no more width than its icon needs, so a long name never widens
// the row it stands in.
class ElidedButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidedButton(QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QString full_;
};
