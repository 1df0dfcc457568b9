#include "platform/render/RestPolicy.h"

#include <algorithm>

namespace render {

double RestPolicy::After(bool changed, double dueIn) {
    quietFrames_ = changed ? 0 : std::min(quietFrames_ + 1, kSettleFrames);
    if (quietFrames_ < kSettleFrames) {
        return 0;
    }
    return std::clamp(dueIn, 0.0, kLongestRest);
}

}  // namespace render
