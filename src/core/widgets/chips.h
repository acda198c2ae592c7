#pragma once

#include "core/widgets/style_sheet_names.h"
#include "core/widgets/widgets_fwd.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <optional>

// A selectable chip: a label and, optionally, a count ("Starters  12"). A label broken onto
// lines ("DELIVERY\nBOY") has each line centred, the lines and the icon centred as one block.
class Chip : public QPushButton {
    Q_OBJECT
public:
    explicit Chip(const QString &label, std::optional<int> count = std::nullopt, QWidget *parent = nullptr);
    void setCount(std::optional<int> count);
    void setLabel(const QString &label);
    const QString &label() const { return label_; }
    // A one-digit chip stays a finger wide.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    std::optional<int> count_;
};

// A small rounded tag: a status or a count. Tones: "" (accent), "warning", "error", "muted".
class Pill : public QLabel {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    explicit Pill(const QString &text, const QString &tone = {}, QWidget *parent = nullptr);
    static Pill *count(int n, const QString &tone = {}, QWidget *parent = nullptr);
    void setTone(const QString &tone);
};

// A row of chips that scrolls sideways when it does not fit (the wheel scrolls it too); one chip
// is selected at a time.
class ChipRow : public QScrollArea {
    Q_OBJECT
public:
    explicit ChipRow(QWidget *parent = nullptr);
    Chip *addChip(const QString &label, std::optional<int> count = std::nullopt);
    Chip *chip(int index) const;
    int count() const;
    int selectedIndex() const;
    void setSelectedIndex(int index);
    // The strip's row, for a caller that keeps its own chips in it (they join no group).
    QHBoxLayout *row() const { return row_; }

signals:
    void selected(int index);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QWidget *strip_;
    QHBoxLayout *row_;
    QButtonGroup *group_;
};
