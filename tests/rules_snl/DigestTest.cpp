// SHA-256 and HMAC-SHA256 against the published test vectors (FIPS 180-2 examples, RFC 4231).
#include <gtest/gtest.h>

#include <string>

#include "rules/snl/Digest.h"

namespace SNLMain {
namespace {

TEST(SnlDigest, Sha256MatchesTheStandardsVectors) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Sha256(c.message)), c.digest) << c.message.substr(0, 20);
    }
}

TEST(SnlDigest, HmacSha256MatchesRfc4231) {
    struct Case {
        std::string key, data;
        const char* mac;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(HmacSha256(c.key, c.data)), c.mac) << c.data;
    }
}

TEST(SnlDigest, HexRoundTripsAndRefusesWhatIsNotHex) {
    const std::string bytes("\x00\x7f\x80\xff", 4);
    EXPECT_EQ(Hex(bytes), "007f80ff");
    EXPECT_EQ(FromHex("007F80ff"), bytes);
    for (const char* bad : {"0", "0g", "zz", "abc"}) {
        EXPECT_TRUE(FromHex(bad).empty()) << bad;
    }
}

}  // namespace
}  // namespace SNLMain
