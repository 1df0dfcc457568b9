/*
 * Holds one shared AppInfo, built on the first Current() call.
 */
#include "services/AppInfo.h"

AppInfo& AppInfo::Current() {
    static AppInfo info{BG_APP_VERSION, ""};
    return info;
}
