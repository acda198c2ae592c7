#pragma once

#include <QLabel>

// One line of plain text that shows as much as fits, cut with an ellipsis, and the whole text
// as its tooltip when cut. It asks for its whole width but gives it up first, so it never widens
// the row it stands in; `text()` stays the whole text, for readers and tests.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setFullText(const QString &text) { setText(text); }
    QString fullText() const { return text(); }
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString shown() const;
};
