/*
 * Checks one msgpack message in a single pass and notes where its first fields lie, so that they
 * can be read or passed on as raw bytes. Walker is a cursor over the bytes: ReadHeader decodes one
 * format byte and its length, Skip checks structure alone, and SkipValue adds the stricter rules
 * for values. The MessageScan constructor walks the whole message; the accessors then run a new
 * Walker over one kept field. Refusals are thrown as MalformedMessage, and the spans and views
 * handed out point into the caller's buffer.
 */
#include "platform/room/MessageScan.h"

#include <algorithm>
#include <string>
#include <vector>

namespace room {

namespace {

// The bounds MessageReader's decoder holds every message to.
constexpr std::size_t kMaxArrayLength = 65536;
constexpr std::size_t kMaxMapLength = 4096;
constexpr std::size_t kMaxBlobLength = 1 << 24;
constexpr std::size_t kMaxExtLength = 64;  // counting its type byte
// Containers in a message, the message itself being the first.
constexpr int kMaxContainerDepth = codec::kMaxDepth + 2;

[[noreturn]] void Undecodable() {
    throw MalformedMessage("undecodable, truncated or nested too deeply");
}

// What one object is, read from its header.
enum class Shape { Nil, Bool, Int, Float, Str, Bin, Ext, Array, Map };

// For an ext, length leaves out the type byte. intValue counts only while intTooLarge is false, so
// readers test the flag first.
struct Header {
    Shape shape = Shape::Nil;
    std::size_t length = 0;  // bytes of a string, bin or ext body; entries of an array or map
    std::int8_t extType = 0;
    bool intTooLarge = false;   // an unsigned integer above the signed range
    std::int64_t intValue = 0;  // for Int
};

const char* ShapeName(Shape s) {
    switch (s) {
        case Shape::Nil:
            return "nil";
        case Shape::Bool:
            return "boolean";
        case Shape::Int:
            return "integer";
        case Shape::Float:
            return "float";
        case Shape::Str:
            return "string";
        case Shape::Bin:
            return "bytes";
        case Shape::Ext:
            return "extension";
        case Shape::Array:
            return "array";
        case Shape::Map:
            return "map";
    }
    return "?";
}

// Walks msgpack objects over [data, data + size) from `at`.
class Walker {
public:
    Walker(const std::uint8_t* data, std::size_t size, std::size_t maxElements)
        : data_(data), size_(size), elements_(maxElements), maxElements_(maxElements) {}

    std::size_t At() const { return at_; }
    void Seek(std::size_t at) { at_ = at; }

    // Reads the header of the next object and moves past it (not past its body or entries).
    Header ReadHeader() {
        Need(1);
        const std::uint8_t b = data_[at_++];
        Header h;
        // These tests run in rising order and each relies on the ones before it: 0x93 fails the
        // first two, passes the third and gives an array of 0x93 & 0x0f = 3 entries. Bytes 0xc0 to
        // 0xdf go on to the switch.
        if (b <= 0x7f)
            return Int(b);
        if (b <= 0x8f)
            return Container(Shape::Map, b & 0x0f);
        if (b <= 0x9f)
            return Container(Shape::Array, b & 0x0f);
        if (b <= 0xbf)
            return Blob(Shape::Str, b & 0x1f);
        if (b >= 0xe0)
            return Int(static_cast<std::int8_t>(b));
        switch (b) {
            case 0xc0:
                return h;
            case 0xc2:
            case 0xc3:
                h.shape = Shape::Bool;
                return h;
            case 0xc4:
            case 0xc5:
            case 0xc6:
                // The code itself tells how wide the length field is: 0xc4, 0xc5 and 0xc6 give 1,
                // 2 and 4 bytes. The ext, unsigned and string codes below use the same shift.
                return Blob(Shape::Bin, Big(1 << (b - 0xc4)));
            case 0xc7:
            case 0xc8:
            case 0xc9: {
                const std::size_t length = Big(1 << (b - 0xc7));
                return Ext(length);
            }
            case 0xca:
            case 0xcb:
                Need(b == 0xca ? 4 : 8);
                at_ += b == 0xca ? 4 : 8;
                h.shape = Shape::Float;
                return h;
            case 0xcc:
            case 0xcd:
            case 0xce:
            case 0xcf: {
                const std::uint64_t v = Big(1 << (b - 0xcc));
                // A value above the signed range turns negative in this cast (2^64 - 1 becomes
                // -1), so the flag set next is what tells it from a real -1.
                h = Int(static_cast<std::int64_t>(v));
                h.intTooLarge = v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
                return h;
            }
            case 0xd0:
                // Big returns an unsigned value; the cast to the narrow type brings the sign back,
                // so 0xff is -1 and not 255.
                return Int(static_cast<std::int8_t>(Big(1)));
            case 0xd1:
                return Int(static_cast<std::int16_t>(Big(2)));
            case 0xd2:
                return Int(static_cast<std::int32_t>(Big(4)));
            case 0xd3:
                return Int(static_cast<std::int64_t>(Big(8)));
            case 0xd4:
            case 0xd5:
            case 0xd6:
            case 0xd7:
            case 0xd8:
                // These codes have no length field: 0xd6 means a body of 1 << 2 = 4 bytes.
                return Ext(std::size_t{1} << (b - 0xd4));
            case 0xd9:
            case 0xda:
            case 0xdb:
                return Blob(Shape::Str, Big(1 << (b - 0xd9)));
            case 0xdc:
            case 0xdd:
                return Container(Shape::Array, Big(b == 0xdc ? 2 : 4));
            case 0xde:
            case 0xdf:
                return Container(Shape::Map, Big(b == 0xde ? 2 : 4));
            default:
                Undecodable();  // 0xc1 is never used
        }
    }

    // Moves past one whole object at container depth `depth` (its own, if it is one, is depth + 1).
    void Skip(int depth) {
        const Header h = ReadHeader();
        // A string, bin or ext is finished here, since ReadHeader has already moved past its body.
        // Integer range, ext type and map key type are not checked on this path.
        if (h.shape != Shape::Array && h.shape != Shape::Map)
            return;
        // The message itself is skipped at depth 0 and is container 1; its fields are skipped at
        // depth 1. Checking before the loop bounds the recursion.
        if (depth + 1 > kMaxContainerDepth)
            Undecodable();
        const std::size_t objects = h.shape == Shape::Map ? 2 * h.length : h.length;
        for (std::size_t i = 0; i < objects; ++i)
            Skip(depth + 1);
    }

    // Moves past one value at value depth `depth`, holding it to what codec::ReadValue reads.
    void SkipValue(int depth, std::vector<std::string_view>& keys) {
        // Scalars count as well: a container at depth kMaxDepth passes only when empty, because
        // its entries would be one deeper.
        if (depth > codec::kMaxDepth)
            throw MalformedMessage("values nested too deeply");
        const Header h = ReadHeader();
        switch (h.shape) {
            case Shape::Int:
                if (h.intTooLarge)
                    throw MalformedMessage("integer out of range");
                return;
            case Shape::Ext:
                if (h.extType != codec::kVector3Ext || h.length != 12)
                    throw MalformedMessage("unknown extension type " + std::to_string(h.extType));
                return;
            case Shape::Array:
                for (std::size_t i = 0; i < h.length; ++i)
                    SkipValue(depth + 1, keys);
                return;
            case Shape::Map: {
                // One vector serves all nested maps as a stack. This map owns the keys from mark
                // up; a nested map adds its own above them and cuts them off again before the next
                // key is added here.
                const std::size_t mark = keys.size();
                for (std::size_t i = 0; i < h.length; ++i) {
                    const Header key = ReadHeader();
                    if (key.shape != Shape::Str)
                        throw MalformedMessage("map key is not a string");
                    // ReadHeader left at_ just after the key's body, so the body starts key.length
                    // bytes back. The view copies nothing.
                    keys.emplace_back(reinterpret_cast<const char*>(data_ + at_ - key.length), key.length);
                    SkipValue(depth + 1, keys);
                }
                // Sorting puts equal keys side by side for adjacent_find. It must start at mark,
                // or keys of the enclosing maps would be mixed in and a name used at two levels
                // would count as a repeat.
                std::sort(keys.begin() + static_cast<std::ptrdiff_t>(mark), keys.end());
                if (std::adjacent_find(keys.begin() + static_cast<std::ptrdiff_t>(mark), keys.end()) !=
                    keys.end())
                    throw MalformedMessage("duplicate map key");
                keys.resize(mark);
                return;
            }
            default:
                return;
        }
    }

private:
    void Need(std::size_t n) const {
        // With at_ at most size_ the subtraction cannot wrap, while at_ + n could for a large n.
        if (size_ - at_ < n)
            Undecodable();
    }
    // Reads a big-endian unsigned number: 0x01 0x2c gives (1 << 8) | 0x2c = 300.
    std::uint64_t Big(int bytes) {
        Need(static_cast<std::size_t>(bytes));
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | data_[at_++];
        return v;
    }
    static Header Int(std::int64_t v) {
        Header h;
        h.shape = Shape::Int;
        h.intValue = v;
        return h;
    }
    Header Blob(Shape shape, std::size_t length) {
        if (length > kMaxBlobLength)
            Undecodable();
        Need(length);
        at_ += length;
        Header h;
        h.shape = shape;
        h.length = length;
        return h;
    }
    Header Ext(std::size_t length) {
        // The limit includes the type byte, so a body of 63 bytes passes and one of 64 is refused.
        if (length + 1 > kMaxExtLength)
            Undecodable();
        Need(1 + length);
        Header h;
        h.shape = Shape::Ext;
        h.extType = static_cast<std::int8_t>(data_[at_]);
        h.length = length;
        at_ += 1 + length;
        return h;
    }
    // Every entry takes at least a byte, so a claim beyond what is left is a lie, refused before
    // anything trusts it; the entries of all containers together are bounded too.
    Header Container(Shape shape, std::size_t length) {
        if (length > (shape == Shape::Map ? kMaxMapLength : kMaxArrayLength))
            Undecodable();
        // A map entry is two objects, key and value: a map of 3 needs at least 6 bytes left and
        // takes 6 from the budget.
        const std::size_t objects = shape == Shape::Map ? 2 * length : length;
        if (objects > size_ - at_)
            Undecodable();
        if (objects > elements_)
            throw MalformedMessage("more than " + std::to_string(maxElements_) + " elements");
        elements_ -= objects;
        Header h;
        h.shape = shape;
        h.length = length;
        return h;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    // What is left of the budget for array and map entries; maxElements_ keeps the starting figure
    // for the error text.
    std::size_t elements_;
    std::size_t maxElements_;
};

}  // namespace

MessageScan::MessageScan(const std::uint8_t* data, std::size_t size, std::size_t maxElements) {
    Walker w(data, size, maxElements);
    const Header root = w.ReadHeader();
    if (root.shape != Shape::Array || root.length == 0) {
        // Whatever it is must still decode, for the same refusal as MessageReader's.
        w.Seek(0);
        w.Skip(0);
        if (w.At() != size)
            throw MalformedMessage("trailing bytes after the message");
        throw MalformedMessage("a message is an array starting with its kind");
    }
    const std::size_t kindAt = w.At();
    w.Skip(1);
    // The root's length includes the kind, so an array of 3 has 2 fields.
    count_ = root.length - 1;
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t start = w.At();
        w.Skip(1);
        // The span includes the field's header. In 93 07 a2 61 62 05, field 0 starts at offset 2
        // with 3 bytes and field 1 at offset 5 with 1 byte.
        if (i < kKeptFields)
            fields_[i] = {data + start, w.At() - start};
    }
    if (w.At() != size)
        throw MalformedMessage("trailing bytes after the message");
    // The kind is read last, as MessageReader reads it once the whole message decoded.
    Walker kind(data, size, std::numeric_limits<std::size_t>::max());
    kind.Seek(kindAt);
    const Header k = kind.ReadHeader();
    if (k.shape != Shape::Int)
        throw MalformedMessage(std::string("expected integer, got ") + ShapeName(k.shape));
    if (k.intTooLarge)
        throw MalformedMessage("integer out of range");
    if (k.intValue < 0 || k.intValue > 255) {
        throw MalformedMessage("integer " + std::to_string(k.intValue) + " outside 0..255");
    }
    kind_ = static_cast<std::uint8_t>(k.intValue);
}

void MessageScan::ExpectFields(std::size_t count) const {
    // Only a minimum: a message with more fields than expected passes.
    if (count_ < count) {
        throw MalformedMessage("message of kind " + std::to_string(kind_) + " has " + std::to_string(count_) +
                               " fields, " + std::to_string(count) + " expected");
    }
}

std::span<const std::uint8_t> MessageScan::Field(std::size_t i) const {
    // With 10 fields, Field(9) exists but is not kept, and Field(10) is missing.
    if (i >= count_)
        throw MalformedMessage("message field " + std::to_string(i) + " is missing");
    if (i >= kKeptFields)
        throw MalformedMessage("message field " + std::to_string(i) + " is not kept by the scan");
    return fields_[i];
}

std::int64_t MessageScan::Int(std::size_t i, std::int64_t lowest, std::int64_t highest) const {
    const std::span<const std::uint8_t> f = Field(i);
    // No element budget is needed here, as the constructor has already counted the whole message.
    Walker w(f.data(), f.size(), std::numeric_limits<std::size_t>::max());
    const Header h = w.ReadHeader();
    if (h.shape != Shape::Int)
        throw MalformedMessage(std::string("expected integer, got ") + ShapeName(h.shape));
    if (h.intTooLarge)
        throw MalformedMessage("integer out of range");
    if (h.intValue < lowest || h.intValue > highest) {
        throw MalformedMessage("integer " + std::to_string(h.intValue) + " outside " +
                               std::to_string(lowest) + ".." + std::to_string(highest));
    }
    return h.intValue;
}

std::string_view MessageScan::Str(std::size_t i, std::size_t maxLength) const {
    const std::span<const std::uint8_t> f = Field(i);
    Walker w(f.data(), f.size(), std::numeric_limits<std::size_t>::max());
    const Header h = w.ReadHeader();
    if (h.shape != Shape::Str)
        throw MalformedMessage(std::string("expected string, got ") + ShapeName(h.shape));
    if (h.length > maxLength) {
        throw MalformedMessage("string of " + std::to_string(h.length) + " bytes, at most " +
                               std::to_string(maxLength) + " allowed");
    }
    // The body is the last h.length bytes of the field, whatever the header's size: a3 61 62 63
    // has 4 bytes, so the text starts at 4 - 3 = 1.
    return {reinterpret_cast<const char*>(f.data() + f.size() - h.length), h.length};
}

std::span<const std::uint8_t> MessageScan::ValueArray(std::size_t i) const {
    const std::span<const std::uint8_t> f = Field(i);
    Walker w(f.data(), f.size(), std::numeric_limits<std::size_t>::max());
    const Header h = w.ReadHeader();
    if (h.shape != Shape::Array)
        throw MalformedMessage(std::string("expected array, got ") + ShapeName(h.shape));
    // Back to the start, because SkipValue reads the array's header itself.
    w.Seek(0);
    std::vector<std::string_view> keys;  // of the maps being walked, for repeats
    w.SkipValue(0, keys);
    return f;
}

}  // namespace room
