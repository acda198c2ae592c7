#pragma once

#include "cloud/auth/rate_limiter.h"
#include "cloud/functions/chat_model.h"
#include "cloud/functions/figure_reads.h"
#include "cloud/functions/function_context.h"
#include "cloud/functions/web.h"

#include <memory>

namespace cloud::functions {

// The owner's assistant (the endpoint "posChat"):
//   {"restaurantId", "businessId", "messages": [{"role", "text"}...]} with the owner's token
//   -> 200 {"success": true, "reply"}, or a status with {"success": false, "message"}.
// Only the owner of `restaurantId` (the token's own uid) may ask, about his root business or
// one of his further businesses; the answer reads only that business. A question the rules
// do not cover goes to the configured language model with the server's own figures.
class PosChat {
public:
    static constexpr int kQuestionsPerOwner = 20;
    static constexpr int kQuestionsPerAddress = 60;
    static constexpr qint64 kWindowMs = 60'000;
    static constexpr int kLongestQuestion = 1'000;

    PosChat(FunctionContext context, std::shared_ptr<ChatModel> model);

    QCoro::Task<web::Response> ask(web::Request request, Caller caller);
    // Where the figures' reads are charged (the server's read budget); none in process.
    void setReadMeter(std::shared_ptr<ReadMeter> meter) { meter_ = std::move(meter); }

private:
    FunctionContext context_;
    std::shared_ptr<ChatModel> model_;
    auth::RateLimiter perOwner_;
    auth::RateLimiter perAddress_;
    FigurePace pace_;
    std::shared_ptr<ReadMeter> meter_;
};

}  // namespace cloud::functions
