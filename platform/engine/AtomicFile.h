#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// Writes a whole file so that a crash leaves either the old content or the new, never a mix: the text goes to
// PATH.tmp, is flushed to disk, then renamed over PATH. `beforeRename` lets tests stop right before the
// rename.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         const std::function<bool()>& beforeRename = {});

std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace engine
