#pragma once

// How one printed line looks: what the printer is told before the text.
enum class PrintAlign { Left, Center, Right };

struct PrintStyle {
    PrintAlign align = PrintAlign::Left;
    bool bold = false;
    bool reverse = false;  // white print on black
    int width = 1;         // character width multiplier, 1 to 8
    int height = 1;        // character height multiplier, 1 to 8

    bool operator==(const PrintStyle &) const = default;

    PrintStyle centered() const { return with(PrintAlign::Center); }
    PrintStyle right() const { return with(PrintAlign::Right); }
    PrintStyle boldened() const {
        PrintStyle s = *this;
        s.bold = true;
        return s;
    }
    PrintStyle reversed() const {
        PrintStyle s = *this;
        s.reverse = true;
        return s;
    }
    PrintStyle doubleWidth() const {
        PrintStyle s = *this;
        s.width = 2;
        return s;
    }
    PrintStyle doubleHeight() const {
        PrintStyle s = *this;
        s.height = 2;
        return s;
    }
    PrintStyle with(PrintAlign a) const {
        PrintStyle s = *this;
        s.align = a;
        return s;
    }

    // Bold, centred, double width and height: the banner of kitchen tickets and notices.
    static PrintStyle banner() { return PrintStyle{}.centered().boldened().doubleWidth().doubleHeight(); }
};
