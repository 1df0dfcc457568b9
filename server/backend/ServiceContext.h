#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/backend/Service.h"

namespace backend {

// What a handler gets: the call, the segments that "{}" matched, the requesting player and the raw query.
struct Service::Context {
    const Call& call;
    std::vector<std::string> segments;
    std::string player;
    std::map<std::string, std::string> query;
    int status = 200;
};

}  // namespace backend
