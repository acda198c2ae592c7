#pragma once

#include <QPushButton>

#include <cstdint>
#include <optional>

namespace features::waiter {

// An order's voice note: a play mark and "🎙 <m:ss> · <label>" (compact: the duration alone;
// "Voice note" without a duration). A tap opens the recording in the system's player; only http
// and https links are opened, and a link that does not open turns the play mark into the error
// mark until the chip is made anew.
class VoiceNotePlayer : public QPushButton {
    Q_OBJECT
public:
    VoiceNotePlayer(QString url, std::optional<int64_t> durationMs, bool compact, QString label,
                    QWidget *parent = nullptr);
    bool failed() const { return failed_; }
    static QString caption(std::optional<int64_t> durationMs, bool compact, const QString &label);

private:
    void play();
    void showMark();

    QString url_;
    QString caption_;
    bool failed_ = false;
};

}  // namespace features::waiter
