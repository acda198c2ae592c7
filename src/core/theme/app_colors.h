#pragma once

#include <QColor>
#include <QString>

// The one palette of the application (a light look, the same in every region). Nothing else
// names a colour: screens take theirs from here.
struct AppColors {
    static QColor neonGreen() { return QColor::fromRgba(0xFF1E9189); }  // the accent (a teal)
    static QColor textPrimary() { return QColor::fromRgba(0xFF14181F); }
    static QColor textSecondary() { return QColor::fromRgba(0xFF566070); }
    static QColor textMuted() { return QColor::fromRgba(0xFF97A0AD); }
    static QColor surfaceBorder() { return QColor::fromRgba(0xFFDDE2E8); }
    static QColor surfaceLight() { return QColor::fromRgba(0xFFEAEDF1); }
    static QColor warning() { return QColor::fromRgba(0xFFC77C00); }
    static QColor background() { return QColor::fromRgba(0xFFFFFFFF); }

    // Fixed colours of the theme beside the palette.
    static QColor surface() { return QColor::fromRgba(0xFFF4F6F8); }  // cards, dialogs, rail, bars
    static QColor secondary() { return QColor::fromRgba(0xFF16706A); }
    static QColor error() { return QColor::fromRgba(0xFFFF4444); }
    static QColor blue() { return QColor::fromRgba(0xFF42A5F5); }  // the whole table (seat 0) in use
    static QColor veg() { return QColor::fromRgba(0xFF2E9E4F); }  // the veg mark (non-veg is error())
    static QColor railIndicator() { return QColor::fromRgba(0x221E9189); }
    static QColor scrim() { return QColor::fromRgba(0x8A000000); }  // behind dialogs and sheets

    // The marks beside the palette (payment kinds, meals, order kinds), named once for every
    // screen that shows them.
    static QColor cashGreen() { return QColor::fromRgba(0xFF16A34A); }    // cash
    static QColor cardBlue() { return QColor::fromRgba(0xFF3B82F6); }     // card and split payments, served
    static QColor violet() { return QColor::fromRgba(0xFF8B5CF6); }       // UPI and own methods, dinner
    static QColor amber() { return QColor::fromRgba(0xFFF59E0B); }        // tiffin
    static QColor creditAmber() { return QColor::fromRgba(0xFFB45309); }  // credit, money a customer owes
    static QColor orange() { return QColor::fromRgba(0xFFF97316); }       // parcels
    static QColor deepOrange() { return QColor::fromRgba(0xFFFF9800); }   // what is still to pay
    static QColor teal() { return QColor::fromRgba(0xFF14B8A6); }         // deliveries
    static QColor pink() { return QColor::fromRgba(0xFFDB2777); }         // online partners' orders
    static QColor indigo() { return QColor::fromRgba(0xFF4F46E5); }       // the dashboard's own payment methods
    static QColor cyan() { return QColor::fromRgba(0xFF06B6D4); }         // a running order
    static QColor kitchenOrange() { return QColor::fromRgba(0xFFFB923C); }  // the kitchen's role, cooking
    static QColor whatsAppGreen() { return QColor::fromRgba(0xFF25D366); }
    static QColor signInRed() { return QColor::fromRgba(0xFFF87171); }  // sign-in's error box and hint

    // Kinds of figures the reports and the rider's alert show beside those marks.
    static QColor pending() { return QColor::fromRgba(0xFFFB923C); }      // money still to come
    static QColor vegShare() { return QColor::fromRgba(0xFF4CAF50); }     // the veg half of the sales
    static QColor nonVegShare() { return QColor::fromRgba(0xFFE53935); }  // the non-veg half
    static QColor alertCard() { return QColor::fromRgba(0xFF1C2128); }    // the rider's dark order alert
};

// "#rrggbb" or "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor &color);
// The colour at `alpha` (0..255), for tinted grounds and soft borders.
QColor tinted(const QColor &color, int alpha);
// The same tint laid on the white page and made opaque, for what floats over other content.
QColor tintedOnWhite(const QColor &color, int alpha);
