/*
 * Saves and loads whole files as byte strings; the writer fills a sibling temporary file first, so
 * that a reader of the real path meets only a finished version.
 */
#include "platform/engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {

bool WriteFileAtomically(const std::string& path, const std::string& content,
                         const std::function<bool()>& beforeRename) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // write may take fewer bytes than asked, so each round resumes at done; empty content skips
    // the loop and still yields an empty file.
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The flush must come before the rename, or the new name could reach the disk ahead of its
    // bytes.
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (beforeRename && !beforeRename()) {
        return false;  // simulated crash: the temporary file stays, the old file is untouched
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace engine
