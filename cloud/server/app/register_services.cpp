#include "register_services.h"

namespace cloud::server {

void registerServices(ServiceContext &context) {
    // Sign-in, file storage and the server functions register here as they are built; until
    // then the server accepts no tokens and serves signed-out devices, whom the access rules
    // refuse everything.
    (void)context;
}

}  // namespace cloud::server
