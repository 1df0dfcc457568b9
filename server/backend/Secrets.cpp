/*
 * Makes random tokens, hashes text and compares the hashes, on top of OpenSSL; when the library
 * reports a failure the call throws std::runtime_error, so no caller goes on with an unfilled
 * buffer.
 */
#include "server/backend/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace backend {

namespace {

std::string Hex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

}  // namespace

std::string RandomHex(int bytes) {
    std::vector<unsigned char> buffer(static_cast<size_t>(bytes));
    if (RAND_bytes(buffer.data(), bytes) != 1) {
        throw std::runtime_error("no random bytes from the system");
    }
    return Hex(buffer.data(), buffer.size());
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    // EVP_Digest sets size to 32 for SHA-256, so the result has 64 characters.
    return Hex(digest, size);
}

bool SameSecret(std::string_view a, std::string_view b) {
    // The length itself is not hidden; two results of Sha256Hex have equal lengths.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

}  // namespace backend
