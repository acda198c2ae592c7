/*
 * Builds the labels, cards, tiles and charts of the report screens from ready figures. Most
 * helpers return a widget without a parent, and the layout it is added to takes ownership. Label
 * text passes through one styling function, whichever label class is used, so sizes, weights and
 * colours are set in the same way. Fading in takes two steps: fadesIn leaves a delay on a widget
 * as a property, and playFades later searches a finished section for these marks and starts the
 * animations. Shares, rank colours and till texts come from the model functions, while the two bar
 * widgets do their own painting.
 */
#include "features/report_screens/report_widgets.h"

#include "core/utils/number_format.h"
#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/measured_label.h"
#include "core/widgets/polished_style_sheet.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "core/widgets/wrapping_label.h"
#include "features/report_screens/reports_screen_model.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace features::report_screens {

namespace {

// The property that marks a widget to fade in, with its delay.
constexpr const char *kFadeDelay = "reportFadeDelay";

// Works on a copy, so the theme's colour stays as it is. The given opacity, from 0 to 1, replaces
// the colour's own and is not multiplied with it.
QColor alpha(QColor color, double a) {
    color.setAlphaF(a);
    return color;
}

// The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule would
// draw the border around each label inside too. Renaming the box later would make it lose its
// look.
QFrame *roundedBox(const QColor &border, const QString &objectName) {
    auto *box = new QFrame;
    box->setObjectName(objectName);
    setStyleSheetWhenPolished(box, QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                           .arg(objectName, cssColor(AppColors::surface()), cssColor(border)));
    return box;
}

// The rule has no selector and would reach child widgets as well; a label used as a chip has none.
QWidget *chip(const QString &text, const TextStyle &style, const QColor &color) {
    QLabel *label = reportLabel(text, style, color);
    setStyleSheetWhenPolished(
        label, QStringLiteral("background: %1; border-radius: 6px; padding: 1px 6px;").arg(cssColor(AppColors::surfaceLight())));
    return label;
}

// A radius of half the size makes the square a circle: 10 pixels get a radius of 5. The division
// is whole, so even sizes come out exactly round.
QWidget *dot(const QColor &color, int size) {
    auto *d = new QLabel;
    d->setFixedSize(size, size);
    setStyleSheetWhenPolished(d, QStringLiteral("background: %1; border-radius: %2px;").arg(cssColor(color)).arg(size / 2));
    return d;
}

}  // namespace

// A weight of 0 keeps the weight the style already has. The style comes in by value, so the shared
// typography is not changed.
TextStyle sized(TextStyle style, double pixelSize, int weight) {
    style.pixelSize = pixelSize;
    if (weight) style.weight = weight;
    return style;
}

namespace {

// The shared last step of the three label makers below, which differ only in the label class they
// create.
QLabel *inReportStyle(QLabel *label, const TextStyle &style, const QColor &color) {
    applyTextStyle(label, style);
    // Item, counter and scheme names are free text; as plain text, a name with "<b>" in it is
    // shown literally and not read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // QFont takes whole pixels, so the size is rounded to the nearest: 10.5 becomes 11. The font
    // is fetched after the style was applied, so its other attributes survive and only size and
    // weight are overwritten.
    font.setPixelSize(int(style.pixelSize + 0.5));
    font.setWeight(QFont::Weight(style.weight));
    label->setFont(font);
    setTextColour(label, color);
    return label;
}

}  // namespace

QLabel *reportLabel(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent) {
    return inReportStyle(new MeasuredLabel(text, parent), style, color);
}

QLabel *wrappedReportLabel(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent) {
    return inReportStyle(new WrappingLabel(text, parent), style, color);
}

QLabel *elidedReportLabel(const QString &text, const TextStyle &style, const QColor &color) {
    return inReportStyle(new ElidedLabel(text), style, color);
}

// The cast is unchecked: the card's own layout must be a QVBoxLayout, as the callers here rely on
// for their cards. Any other widget, or one without a layout, must not be passed.
QVBoxLayout *cardColumn(QWidget *card) {
    return static_cast<QVBoxLayout *>(card->layout());
}

// The row is nested in the card's column, which then owns it. Its margins are zero so that it adds
// no inset to that of the card.
QHBoxLayout *cardRow(QWidget *card) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    cardColumn(card)->addLayout(row);
    return row;
}

// Nothing changes on screen yet: without a later playFades on an ancestor the widget simply stays
// visible. Returning the same widget lets the call wrap a builder in place.
QWidget *fadesIn(QWidget *widget, int delayMs) {
    widget->setProperty(kFadeDelay, delayMs);
    return widget;
}

// Call this once the section's widgets are in its tree, because only descendants are searched, not
// the section itself. With animations off it returns before touching any opacity, so everything is
// shown at once. The marks are not removed, so another call plays the fades again.
void playFades(QWidget *section) {
    if (!Navigator::animationsEnabled()) return;
    int turn = 0;
    for (QWidget *widget : section->findChildren<QWidget *>()) {
        const QVariant marked = widget->property(kFadeDelay);
        if (!marked.isValid()) continue;
        int delay = marked.toInt();
        // Widgets without a delay of their own start 70 ms apart in the order found: 0, 70, 140,
        // and so on up to 700 for the eleventh and all later ones. An explicit delay is used as
        // given and takes no turn.
        if (delay == kFadeInTurn) delay = std::min(700, 70 * turn++);
        // The opacity drops to 0 right away and not when the fade starts; otherwise the widget
        // would be seen in full during its delay and then vanish.
        auto *effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0);
        widget->setGraphicsEffect(effect);
        // The animation is a child of the effect, and the widget owns the effect, so both go when
        // the widget is deleted.
        auto *fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(300);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Shown whole again, the widget paints without the effect's offscreen pass.
        QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
        // The animation is also the timer's context: if it is gone before the delay ends, the
        // callback is dropped and no dead pointer is used.
        QTimer::singleShot(delay, fade, [fade] { fade->start(); });
    }
}

// The stretch comes last, so the trailing text stands right beside the title and not at the far
// edge; aligned to the bottom, the smaller text sits low against the heading.
QWidget *sectionTitle(const QString &title, const QString &trailing) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 12, 0, 4);
    line->addWidget(reportLabel(title, AppTypography::headingSmall(), AppColors::textPrimary()));
    if (!trailing.isEmpty())
        line->addWidget(reportLabel(trailing, AppTypography::bodySmall(), AppColors::textMuted()), 0, Qt::AlignBottom);
    line->addStretch(1);
    return row;
}

QWidget *metricCard(const QString &label, const QString &value, const QColor &color) {
    QFrame *card = roundedBox(alpha(color, 0.3), QStringLiteral("metricCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(reportLabel(label, AppTypography::label(), color));
    TextStyle mono = AppTypography::priceMedium();
    // Only the font family is swapped for the one used for money; size and weight are set in the
    // next step.
    mono.family = AppTypography::moneyFamily();
    QLabel *figure = reportLabel(value, sized(mono, 22, 800), color);
    figure->setObjectName(QStringLiteral("metricCard.value"));
    column->addWidget(figure);
    return card;
}

QWidget *typeCard(const QString &label, double amount, int64_t count, const QColor &color, double total) {
    auto *card = new AppCard;
    auto *column = cardColumn(card);
    column->setSpacing(4);
    column->addWidget(reportLabel(label, AppTypography::label(), color));
    column->addWidget(new PriceText(amount, AppTypography::priceMedium()));
    column->addWidget(reportLabel(fmt::counted(count, QStringLiteral("order"), QStringLiteral("orders")), AppTypography::bodySmall(),
                                  AppColors::textSecondary()));
    // The whole percent feeds both the bar and the text, so they always agree: a share of 37 fills
    // 0.37 of the bar and reads "37%".
    const int64_t share = sharePercent(amount, total);
    column->addWidget(new FillBar(double(share) / 100, color, 4));
    column->addWidget(reportLabel(QString::number(share) + QLatin1Char('%'), AppTypography::bodySmall(), color));
    return card;
}

// The title stays on one line, while the note may be a full sentence or two and therefore wraps.
// An empty note adds no label, so no gap is left below the title.
QWidget *emptyStateCard(const QString &text, const QString &note) {
    auto *card = new AppCard;
    auto *column = cardColumn(card);
    QLabel *title = reportLabel(text, sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 700),
                                AppColors::textMuted());
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("report.empty"));
    column->addWidget(title);
    if (!note.isEmpty()) {
        QLabel *small = wrappedReportLabel(note, AppTypography::bodySmall(), AppColors::textMuted());
        small->setAlignment(Qt::AlignCenter);
        column->addWidget(small);
    }
    return card;
}

QWidget *mutedLine(const QString &text) {
    return wrappedReportLabel(text, AppTypography::bodySmall(), AppColors::textSecondary());
}

// Equal stretch factors share the width evenly. With no right widget an empty stretch takes its
// place, so the left one doesn't grow to full width. The left widget must not be null.
QWidget *pairRow(QWidget *left, QWidget *right) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(left, 1);
    if (right) line->addWidget(right, 1);
    else line->addStretch(1);
    return row;
}

// The fill is clamped on entry, so painting can rely on 0 to 1: a share of 1.2 draws a full bar, a
// negative one only the track.
FillBar::FillBar(double fill, const QColor &color, int height, QWidget *parent)
    : QWidget(parent), fill_(std::clamp(fill, 0.0, 1.0)), color_(color) {
    setFixedHeight(height);
    setMinimumWidth(20);
}

// The track is drawn at full width first and the coloured part over it, so a bar 200 pixels wide
// with a fill of 0.25 shows 50 coloured pixels. Half the height as radius rounds both ends.
void FillBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = height() / 2.0;
    p.setBrush(AppColors::surfaceLight());
    p.drawRoundedRect(rect(), r, r);
    if (fill_ > 0) {
        p.setBrush(color_);
        p.drawRoundedRect(QRectF(0, 0, width() * fill_, height()), r, r);
    }
}

BarChart::BarChart(std::vector<ChartColumn> columns, bool dailyBars, QWidget *parent)
    : QWidget(parent), columns_(std::move(columns)), daily_(dailyBars) {
    // The height must hold the label band of 14, the tallest bar of 110 and the peak's money text:
    // 160 - 14 - 110 leaves 36 pixels, and that text begins 12 above its bar.
    setFixedHeight(160);
    setMinimumWidth(120);
}

namespace {
constexpr double kLabelBand = 14;  // the axis labels under the bars
}

// Needs at least one column, as the width is divided by their number; paintEvent returns before
// this when there are none. With 24 columns on 240 pixels the step is 10 and the inset 1.5, so bar
// 0 runs from 1.5 to 8.5. On a chart 160 high the bars stand on 146, and one of 110 reaches up to
// 36. A bar is never narrower than one pixel.
QRectF BarChart::barRect(int i) const {
    const double step = double(width()) / double(columns_.size());
    const ChartColumn &c = columns_[size_t(i)];
    const double inset = std::min(2.0, step * 0.15);
    const double bottom = height() - kLabelBand;
    return {i * step + inset, bottom - c.barHeight, std::max(1.0, step - 2 * inset), c.barHeight};
}

void BarChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::neonGreen();
    // This case has to be settled first, because the step below divides by the number of columns.
    if (columns_.empty()) {
        QFont f = AppTypography::bodySmall().font();
        p.setFont(f);
        p.setPen(AppColors::textMuted());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No sales data"));
        return;
    }
    const double step = double(width()) / double(columns_.size());
    QFont small = AppTypography::bodySmall().font();
    small.setPixelSize(daily_ ? 8 : 7);
    QFont peakFont = small;
    peakFont.setPixelSize(7);
    peakFont.setWeight(QFont::Black);
    for (int i = 0; i < int(columns_.size()); ++i) {
        const ChartColumn &c = columns_[size_t(i)];
        const QRectF bar = barRect(i);
        QPainterPath path;
        // The radius is at most half the bar's width, so very thin bars keep a sensible shape.
        const double r = std::min(3.0, bar.width() / 2);
        // The rounded shape reaches one radius below the bar and is then cut off at the bar's
        // lower edge. That removes the lower round corners, so bars are rounded at the top and
        // flat on the axis.
        path.addRoundedRect(bar.adjusted(0, 0, 0, r), r, r);
        QPainterPath clip;
        clip.addRect(bar);
        path = path.intersected(clip);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        // In the daily chart every bar has the strong gradient; in the hourly one only the peak
        // has it, and the other hours stay faint so that the peak stands out.
        if (c.peak || daily_) {
            fill.setColorAt(0, accent);
            fill.setColorAt(1, AppColors::secondary());
        } else {
            fill.setColorAt(0, alpha(accent, 0.7));
            fill.setColorAt(1, alpha(accent, 0.3));
        }
        // The glow is a 4 pixel outline drawn before the fill. The fill then covers its inner
        // half, leaving about 2 pixels of light around the bar.
        if (c.peak) {
            p.setPen(QPen(alpha(accent, 0.25), 4));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
        // The box is 8 pixels wider than the step on either side, so a two-digit label isn't cut
        // off when columns are narrow: a step of 5 still gives it 21 pixels.
        const QRectF labelBox(i * step - 8, height() - kLabelBand, step + 16, kLabelBand);
        // The font is set again for each column, because a peak switches the painter to its own
        // font further down.
        p.setFont(small);
        p.setPen(c.peak && !daily_ ? accent : AppColors::textMuted());
        p.drawText(labelBox, Qt::AlignCenter, c.axisLabel);
        if (c.peak) {
            p.setFont(peakFont);
            p.setPen(accent);
            // The money text is far wider than a bar, so its box extends 40 pixels to both sides.
            // It starts 12 above the bar and is 11 high, which leaves one pixel between them.
            const QRectF money(i * step - 40, bar.top() - 12, step + 80, 11);
            p.drawText(money, Qt::AlignHCenter | Qt::AlignBottom, PriceText::format(c.value));
        }
    }
}

QWidget *breakdownCard(const std::vector<BreakdownRow> &rows) {
    auto *card = new AppCard;
    auto *column = cardColumn(card);
    column->setSpacing(10);
    for (const BreakdownRow &row : rows) {
        auto *line = new QHBoxLayout;
        if (row.glyph)
            line->addWidget(Icon::label(*row.glyph, row.color, 18));
        else
            line->addWidget(dot(row.color, 10));
        QLabel *key = reportLabel(row.key, sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 600),
                                  AppColors::textPrimary());
        // A fixed key width makes the bars of all rows start at the same place. The text is
        // shortened with the label's own font metrics, so this must come after the font was set.
        key->setFixedWidth(110);
        key->setText(key->fontMetrics().elidedText(row.key, Qt::ElideRight, 110));
        line->addWidget(key);
        line->addWidget(new FillBar(row.fill, row.color, 6), 1);
        auto *amount = new PriceText(row.amount, AppTypography::priceSmall());
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The minimum width lines up the right ends of the bars as well, as long as no amount
        // needs more than 110 pixels.
        amount->setMinimumWidth(110);
        line->addWidget(amount);
        column->addLayout(line);
    }
    return card;
}

// The percentages count items sold, not money, although each half also shows its revenue. With 3
// veg and 1 non-veg item sold they are 75 and 25, whatever the prices were.
QWidget *vegNonVegCard(const features::reports::VegNonVeg &split) {
    auto *card = new AppCard;
    auto *line = cardRow(card);
    const VegShare share = vegShare(split);
    // Both halves come from this one builder and get the same stretch, so they stay alike and
    // equally wide on either side of the divider.
    auto half = [](const QString &word, const bill_stats::LineFigures &f, int64_t percent, const QColor &color) {
        auto *w = new QWidget;
        auto *column = new QVBoxLayout(w);
        column->setAlignment(Qt::AlignHCenter);
        column->addWidget(dot(color, 10), 0, Qt::AlignHCenter);
        column->addWidget(reportLabel(word, AppTypography::label(), color), 0, Qt::AlignHCenter);
        column->addWidget(reportLabel(fmt::counted(f.qty, QStringLiteral("item"), QStringLiteral("items")),
                                      sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 700),
                                      AppColors::textPrimary()),
                          0, Qt::AlignHCenter);
        column->addWidget(reportLabel(PriceText::format(f.revenue), AppTypography::priceSmall(), color), 0,
                          Qt::AlignHCenter);
        column->addWidget(reportLabel(QString::number(percent) + QLatin1Char('%'), AppTypography::bodySmall(), color), 0,
                          Qt::AlignHCenter);
        return w;
    };
    line->addWidget(half(QStringLiteral("Veg"), split.veg, share.vegPercent, AppColors::vegShare()), 1);
    line->addWidget(dividerLine(nullptr, true));
    line->addWidget(half(QStringLiteral("Non-Veg"), split.nonVeg, share.nonVegPercent, AppColors::nonVegShare()), 1);
    return card;
}

QWidget *topItemTile(int rank, const features::reports::ItemSales &item) {
    const QColor color = rankColor(rank);
    // Only the first three ranks tint their border; later tiles take the neutral one, while the
    // badge uses the rank's colour throughout.
    QFrame *tile = roundedBox(rank <= 3 ? alpha(color, 0.3) : AppColors::surfaceBorder(), QStringLiteral("topItemTile"));
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(12, 8, 12, 8);
    QLabel *badge = reportLabel(QStringLiteral("#") + QString::number(rank), sized(AppTypography::label(), 11, 900), color);
    // The fixed square of 30 and the radius of 15 in the rule below belong together: change one
    // without the other and the badge is no longer a circle.
    badge->setFixedSize(30, 30);
    badge->setAlignment(Qt::AlignCenter);
    setStyleSheetWhenPolished(badge, QStringLiteral("background: %1; border: 1px solid %2; border-radius: 15px;")
                                         .arg(cssColor(alpha(color, 0.15)), cssColor(alpha(color, 0.5))));
    line->addWidget(badge);
    line->addWidget(dot(item.isVeg ? AppColors::vegShare() : AppColors::nonVegShare(), 8));
    QLabel *name = reportLabel(item.name, sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 600),
                               AppColors::textPrimary());
    name->setMinimumWidth(40);
    // With the Ignored policy the name's own length no longer counts, so a long name can't push
    // the quantity and price out of the tile. The minimum of 40 keeps a part of it visible.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    line->addWidget(chip(QStringLiteral("x") + QString::number(item.qty), sized(AppTypography::priceSmall(), 11),
                         AppColors::neonGreen()));
    line->addWidget(new PriceText(item.revenue, sized(AppTypography::priceSmall(), AppTypography::priceSmall().pixelSize, 800)));
    return tile;
}

QWidget *counterTile(const features::reports::CounterSales &row, double totalRevenue) {
    QFrame *tile = roundedBox(AppColors::surfaceBorder(), QStringLiteral("counterTile"));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    auto *line = new QHBoxLayout;
    line->addWidget(dot(AppColors::neonGreen(), 8));
    QLabel *name = reportLabel(row.counter, sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 700),
                               AppColors::textPrimary());
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    line->addWidget(chip(QStringLiteral("x") + QString::number(row.quantity), sized(AppTypography::priceSmall(), 11),
                         AppColors::cardBlue()));
    line->addWidget(new PriceText(row.revenue, sized(AppTypography::priceSmall(), AppTypography::priceSmall().pixelSize, 800)));
    column->addLayout(line);
    // The bar shows this counter's part of all counters' revenue: 300 of 1,200 fills a quarter. A
    // total of zero gives an empty bar and avoids the division.
    column->addWidget(new FillBar(totalRevenue > 0 ? row.revenue / totalRevenue : 0, AppColors::neonGreen(), 6));
    return tile;
}

// The status is derived from the stock left now, while the sold figure belongs to the report
// period, so the two need not add up to anything. It supplies the word, the text colour and the
// tile's border together.
QWidget *stockTile(const features::reports::StockRow &row) {
    const StockStatus status = stockStatus(row.stock);
    QFrame *tile = roundedBox(status.border, QStringLiteral("stockTile"));
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(12, 8, 12, 8);
    auto *names = new QVBoxLayout;
    QLabel *name = reportLabel(row.name, sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 600),
                               AppColors::textPrimary());
    // The name takes whatever width the sold and left columns leave over, as its own length is
    // ignored.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    names->addWidget(chip(row.counter, sized(AppTypography::bodySmall(), 9), AppColors::textMuted()), 0, Qt::AlignLeft);
    line->addLayout(names, 1);
    auto *sold = new QVBoxLayout;
    sold->addWidget(reportLabel(QString::number(row.sold), sized(AppTypography::priceSmall(), AppTypography::priceSmall().pixelSize, 800),
                                AppColors::textPrimary()),
                    0, Qt::AlignHCenter);
    sold->addWidget(reportLabel(QStringLiteral("Sold"), sized(AppTypography::bodySmall(), 9), AppColors::textMuted()), 0,
                    Qt::AlignHCenter);
    line->addLayout(sold);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("stockStatus"));
    // Bound to the object name for the same reason as in roundedBox: the labels inside must not
    // get a border of their own.
    setStyleSheetWhenPolished(box, QStringLiteral("QFrame#stockStatus { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                       .arg(cssColor(alpha(status.color, 0.12)), cssColor(alpha(status.color, 0.4))));
    auto *left = new QVBoxLayout(box);
    left->setContentsMargins(8, 4, 8, 4);
    left->addWidget(reportLabel(QString::number(row.stock), sized(AppTypography::priceSmall(), AppTypography::priceSmall().pixelSize, 900),
                                status.color),
                    0, Qt::AlignHCenter);
    left->addWidget(reportLabel(QStringLiteral("Left · ") + status.word, sized(AppTypography::bodySmall(), 9), status.color),
                    0, Qt::AlignHCenter);
    line->addWidget(box);
    return tile;
}

// Returns the whole till section as one widget, with a header card, a card per till and an
// optional footnote. None of its parts carries a fade mark, so it fades only if the caller marks
// the section. Amounts are written with the region's money format, not with PriceText as in the
// tiles above.
QWidget *billingCounterSection(const features::reports::BillingCounterReport &report, const RegionConfig &region) {
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Without tills the section still comes back as a valid widget holding just the empty card, so
    // the caller needs no null check.
    if (report.rows.empty()) {
        column->addWidget(emptyStateCard(QStringLiteral("No till sales in this period")));
        return section;
    }
    const BillingCounterTexts texts = billingCounterTexts(report, region);
    auto *header = new AppCard;
    auto *headerLine = cardRow(header);
    headerLine->addWidget(reportLabel(texts.header, AppTypography::bodyMedium(), AppColors::textPrimary()), 1);
    headerLine->addWidget(reportLabel(region.money(report.totalSales),
                                      sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 700),
                                      AppColors::neonGreen()));
    column->addWidget(header);
    for (const auto &row : report.rows) {
        // The total of all tills goes in with each row, because the row's bar is filled in
        // proportion to it.
        const BillingCounterRowTexts rowTexts = billingCounterRowTexts(row, report.totalSales, region);
        auto *card = new AppCard;
        auto *rows = cardColumn(card);
        rows->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->addWidget(dot(AppColors::neonGreen(), 8));
        QLabel *label = reportLabel(row.label, sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 700),
                                    AppColors::textPrimary());
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(label, 1);
        line->addWidget(reportLabel(region.money(row.sales),
                                    sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 700),
                                    AppColors::textPrimary()));
        rows->addLayout(line);
        rows->addWidget(new FillBar(rowTexts.fill, AppColors::neonGreen(), 5));
        rows->addWidget(reportLabel(rowTexts.summary, sized(AppTypography::bodySmall(), 11), AppColors::textSecondary()));
        // The payments text may grow with the number of methods used, so it wraps, unlike the
        // one-line summary above it.
        QLabel *payments = wrappedReportLabel(rowTexts.payments, sized(AppTypography::bodySmall(), 10.5), AppColors::textMuted());
        rows->addWidget(payments);
        // An empty text means there is nothing to report for this till, and skipping the label
        // avoids an empty line in the card.
        if (!rowTexts.exceptions.isEmpty()) {
            QLabel *exceptions = wrappedReportLabel(rowTexts.exceptions, sized(AppTypography::bodySmall(), 10.5), AppColors::warning());
            rows->addWidget(exceptions);
        }
        column->addWidget(card);
    }
    // The footnote concerns the tills as a whole, so it follows the last card and appears only
    // when the model supplies a text for unsettled pay-later money.
    if (!texts.footnote.isEmpty()) {
        QLabel *note = wrappedReportLabel(texts.footnote, sized(AppTypography::bodySmall(), 10.5), AppColors::textMuted());
        note->setObjectName(QStringLiteral("reports.billingCounterFootnote"));
        column->addWidget(note);
    }
    return section;
}

}  // namespace features::report_screens
