#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace SNLMain {

// One block of the board, as it stood when the board was set up: tokens are moved to blockPos.
class Block {
public:
    explicit Block(engine::Object* block)
        : blockObject(block), blockPos(block->position()), blockName(block->name()) {}

    engine::Object* BlockObject() const { return blockObject; }
    engine::Vec3 BlockPos() const { return blockPos; }
    const std::string& BlockName() const { return blockName; }

    engine::Object* blockObject;
    engine::Vec3 blockPos;
    std::string blockName;
};

}  // namespace SNLMain
