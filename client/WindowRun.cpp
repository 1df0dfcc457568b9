#include "client/WindowRun.h"

#include "client/ClientApp.h"
#include "platform/render/SpriteCache.h"

namespace client {

int RunWindow(ClientApp& app, WindowOptions options) {
    options.startScene = app.options().startScene;
    options.screenshotDir = app.dataDir();
    options.spriteCacheDir = render::PrepareSpriteCacheDir(app.dataDir());
    return render::RunWindow(app.engine(), options);
}

}  // namespace client
