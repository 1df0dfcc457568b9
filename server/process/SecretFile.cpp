#include "server/process/SecretFile.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/room/Log.h"

namespace server::process {

bool ReadSecretFile(const std::string& path, const std::string& what, std::size_t minBytes,
                    std::string* secret, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot read the " + what + " file " + path;
        return false;
    }
    secret->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    while (!secret->empty() && std::isspace(static_cast<unsigned char>(secret->back())))
        secret->pop_back();
    if (secret->size() < minBytes) {
        *why = "the " + what + " in " + path + " is shorter than " + std::to_string(minBytes) + " bytes";
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        room::LogWarning("the " + what + " file " + path + " may be read by others than its owner");
    return true;
}

}  // namespace server::process
