/*
 * Holds the shared session in a function-local static, empty until a caller assigns it through the
 * returned reference.
 */
#include "platform/backend/Services.h"

namespace backendclient {

std::shared_ptr<BackendSession>& CurrentSession() {
    static std::shared_ptr<BackendSession> session;
    return session;
}

}  // namespace backendclient
