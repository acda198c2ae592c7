#pragma once

#include <QLabel>

// One line of plain text that shows as much as fits, cut with an ellipsis, with the whole text as
// its tooltip; it asks for no width of its own, so it never widens the row it stands in.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QString full_;
};
