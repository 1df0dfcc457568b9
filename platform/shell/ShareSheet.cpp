/*
 * Passes share requests to one callback for the whole program, which SetShareBackend must install
 * before any sharing can succeed, and builds the invitation that ShareInvitation sends through it
 * a frame later.
 */
#include "platform/shell/ShareSheet.h"

#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/shell/ShellState.h"

namespace shell {

namespace {
ShareBackend& Backend() {
    // Made on first use, so a backend can be installed even during static initialisation.
    static ShareBackend backend;
    return backend;
}
}  // namespace

void SetShareBackend(ShareBackend backend) {
    Backend() = std::move(backend);
}

ShareResult Share(const ShareRequest& request) {
    if (!Backend()) {
        engine::Log::Warning("Share: no share sheet on this device");
        return {false, "", "Sharing is not available here"};
    }
    return Backend()(request);
}

std::string InvitationText(const AppInfo& app) {
    return "Lets Play " + app.productName + " Link " + app.storePage;
}

// sprite is taken by value because the routine goes on after the call that started it; notice must
// still exist after the wait.
engine::Routine ShareInvitation(std::string sprite, engine::Text* notice) {
    co_await engine::NextFrame();
    const AppInfo& app = ShellState::Instance().app;
    ShareResult result = Share({sprite, app.productName, InvitationText(app)});
    if (notice) {
        notice->text = result.notice;
    }
}

}  // namespace shell
