#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The six code boxes of the code entry as plain state: what a change, a backspace or a fill
// does to the boxes and the focus.
namespace code_entry {

inline constexpr int kBoxes = 6;
inline constexpr int kResendSeconds = 30;

struct Boxes {
    std::array<QString, kBoxes> digits{};
    int focus = 0;  // -1: no box has the focus

    QString code() const;
    bool complete() const { return code().size() == kBoxes; }
};

// What a change of box `index` to `value` did.
enum class Change { none, filled, typed };
// A change of box `index`: a run of several digits fills the boxes from the first (the fill
// rule, then the focus leaves every box); a single digit moves the focus on. Non-digits go.
Change onDigitChanged(Boxes &boxes, int index, const QString &value);
// Backspace in an empty box other than the first empties and focuses the one before.
bool onBackspace(Boxes &boxes, int index);
// Fills boxes from the first with the digits of `text` (at most six); later boxes keep theirs.
void fill(Boxes &boxes, const QString &text);
void clear(Boxes &boxes);

// "Resend in <n>s" while counting, "Resend OTP" once allowed.
QString resendText(int secondsLeft);
// "+<dial code> <phone>".
QString phoneLine(const QString &dialCode, const QString &phone);

}  // namespace code_entry
