#include "rules/snl/Movement.h"

namespace SNLMain {

Walk PlanWalk(int position, int roll, bool masterMode, int lastIndex) {
    int target;
    if (position == 0) {
        if (roll != 6) {
            return {Walk::Use::NoMove, position};
        }
        target = 1;
    } else {
        int steps = roll;
        const bool lastStep = roll == 1 && position == lastIndex - 1;
        if (masterMode && roll != 2 && !lastStep) {
            if (roll != 4 && roll != 6) {
                return {Walk::Use::NoMove, position};
            }
            steps = roll / 2;
        }
        target = position + steps;
    }
    if (target > lastIndex) {
        return {Walk::Use::Overshoot, target};
    }
    return {Walk::Use::Walks, target};
}

}  // namespace SNLMain
