#include "core/widgets/app_card.h"

#include "core/theme/app_colors.h"
#include "core/widgets/hand_tap.h"

#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

// Qt's own blur, the one its drop-shadow effect draws with (exported by Qt Widgets, declared in
// no public header).
void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);

namespace {

constexpr qreal kGlowRadius = 20;

// The glow of a GlowCard: what QGraphicsDropShadowEffect draws (the card's outline blurred and
// tinted, the card over it), with the blurred outline kept per card size. The outline is all the
// shadow depends on, and a card's size decides it: its surface is opaque and its content stays
// inside. Blurring it again for every frame cost the dashboard's first frame a tenth of its time.
class CardGlow : public QGraphicsEffect {
public:
    CardGlow(const QColor &colour, QObject *parent) : QGraphicsEffect(parent), colour_(colour) {}

    QRectF boundingRectFor(const QRectF &rect) const override {
        return rect.united(rect.adjusted(-kGlowRadius, -kGlowRadius, kGlowRadius, kGlowRadius));
    }

protected:
    void draw(QPainter *painter) override {
        QPoint offset;
        const QPixmap card = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
        if (card.isNull()) return;
        const QTransform restore = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawImage(QPointF(offset), glowOf(card));
        painter->drawPixmap(QPointF(offset), card, QRectF());
        painter->setWorldTransform(restore);
    }

private:
    struct Key {
        QSize size;
        qreal ratio;
        quint64 colour;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed = 0) {
            return qHashMulti(seed, k.size.width(), k.size.height(), k.ratio, k.colour);
        }
    };

    QImage glowOf(const QPixmap &card) const {
        // A few sizes at a time: the windows a till shows; a resize makes new ones.
        static auto *kept = new QHash<Key, QImage>;
        const Key key{card.size(), card.devicePixelRatio(), colour_.rgba64()};
        if (const auto found = kept->constFind(key); found != kept->constEnd()) return *found;
        QImage outline(card.size(), QImage::Format_ARGB32_Premultiplied);
        outline.setDevicePixelRatio(card.devicePixelRatio());
        outline.fill(0);
        QPainter copy(&outline);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawPixmap(QPointF(0, 0), card);
        copy.end();
        QImage glow(outline.size(), QImage::Format_ARGB32_Premultiplied);
        glow.setDevicePixelRatio(card.devicePixelRatio());
        glow.fill(0);
        QPainter blur(&glow);
        qt_blurImage(&blur, outline, kGlowRadius, false, true);
        blur.end();
        QPainter tint(&glow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glow.rect(), colour_);
        tint.end();
        if (kept->size() >= 8) kept->clear();
        kept->insert(key, glow);
        return glow;
    }

    QColor colour_;
};

}  // namespace

AppCard::AppCard(QWidget *parent, int padding) : QFrame(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);
}

void AppCard::setOnTap(std::function<void()> onTap) {
    HandTap::Handlers handlers;
    if (onTap) {
        handlers.onTap = [this, onTap = std::move(onTap)] {
            emit tapped();
            onTap();
        };
    }
    HandTap::on(this, std::move(handlers));
}

void AppCard::setColors(const QColor &border, const QColor &background) {
    setStyleSheet(QStringLiteral("AppCard { border-color: %1; background: %2; }").arg(cssColor(border), cssColor(background)));
}

GlowCard::GlowCard(QWidget *parent) : QFrame(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    setGraphicsEffect(new CardGlow(AppColors::railIndicator(), this));
}
