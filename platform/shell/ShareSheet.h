#pragma once

#include <functional>
#include <string>

#include "platform/engine/Routine.h"
#include "platform/shell/ShellSettings.h"

namespace engine {
class Text;
}

namespace shell {

// The platform's share sheet: a picture and a text handed to whatever the device offers. The client installs
// the backend; the desktop has no share sheet, so there it writes the picture, copies the text to the
// clipboard and says so.
struct ShareRequest {
    std::string sprite;  // the picture to attach, by sprite name
    std::string subject;
    std::string text;
};

struct ShareResult {
    bool ok = false;
    std::string file;    // where the picture was written
    std::string notice;  // what to tell the player
};

using ShareBackend = std::function<ShareResult(const ShareRequest&)>;

void SetShareBackend(ShareBackend backend);
// Without a backend: logged, and the notice says that sharing is not available.
ShareResult Share(const ShareRequest& request);

// The invitation: "Lets Play " + product name + " Link " + store page.
std::string InvitationText(const AppInfo& app);

// Waits for the end of the frame (so the picture can be read), shares `sprite` with the invitation and the
// product name as subject, and shows the notice on `notice` (if any).
engine::Routine ShareInvitation(std::string sprite, engine::Text* notice);

}  // namespace shell
