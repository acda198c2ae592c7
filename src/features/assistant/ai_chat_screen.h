#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/assistant/ai_chat_model.h"

#include <QWidget>

namespace features::assistant {

// "AI Assistant": the owner asks about this restaurant's figures and reads the answers as a
// conversation kept per restaurant and business on this device. Other logins see only why not.
class AiChatScreen : public QWidget {
    Q_OBJECT
public:
    explicit AiChatScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

    void send(const QString &text);
    const Conversation &messages() const { return messages_; }
    bool isBusy() const { return busy_; }

private:
    void refreshAccess();
    void restore();
    void persist();
    void clearChat();
    void append(const ChatMessage &message);
    void showBusy();
    void jumpToEnd();

    state::ProviderWatcher *watcher_;
    QStackedWidget *access_;
    QStackedWidget *conversation_;
    QScrollArea *scroll_;
    QVBoxLayout *rows_;
    QWidget *typing_;
    QWidget *chips_;
    QLineEdit *input_;
    QToolButton *send_;
    QToolButton *clear_;
    Conversation messages_;
    QString cacheKey_;
    bool busy_ = false;
};

}  // namespace features::assistant
