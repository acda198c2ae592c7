#pragma once

#include "cloud/functions/services_settings.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace cloud::functions {

// A hosted language model for the questions the assistant has no rule for. It is given the
// restaurant's figures that the server read itself and only the owner's own questions.
class ChatModel {
public:
    virtual ~ChatModel() = default;
    // The model's answer; throws when it gives none.
    virtual QCoro::Task<QString> reply(QString instructions, QStringList questions) = 0;
};

// The model the server settings name (an OpenAI-style chat completions endpoint with its key),
// or none when they name none: the assistant then says so instead of answering.
std::shared_ptr<ChatModel> chatModelFrom(const ServicesSettings &settings);

}  // namespace cloud::functions
