/*
 * Implements checked reading, comparison and printing for the variant inside Value. An accessor
 * tests the type first and leaves through Mismatch() when it is wrong, so the std::get after the
 * test always matches. ToString() chooses its form by type and calls itself for the contents of
 * arrays and maps.
 */
#include "platform/room/Value.h"

#include <cstdio>

namespace room {

namespace {

// Builds the text from both type names: AsInt() on a string throws "expected integer, got string".
// Being noreturn, it lets the accessors go straight on to std::get.
[[noreturn]] void Mismatch(Value::Type wanted, Value::Type got) {
    throw TypeError(std::string("expected ") + Value::TypeName(wanted) + ", got " + Value::TypeName(got));
}

}  // namespace

const char* Value::TypeName(Type type) {
    switch (type) {
        case Type::Nil:
            return "nil";
        case Type::Int:
            return "integer";
        case Type::Float:
            return "float";
        case Type::Bool:
            return "boolean";
        case Type::String:
            return "string";
        case Type::Bytes:
            return "bytes";
        case Type::Vector3:
            return "vector3";
        case Type::Array:
            return "array";
        case Type::Map:
            return "map";
    }
    return "?";
}

std::int64_t Value::AsInt() const {
    if (!IsInt())
        Mismatch(Type::Int, type());
    return std::get<std::int64_t>(data_);
}

double Value::AsFloat() const {
    if (!IsFloat())
        Mismatch(Type::Float, type());
    return std::get<double>(data_);
}

bool Value::AsBool() const {
    if (!IsBool())
        Mismatch(Type::Bool, type());
    return std::get<bool>(data_);
}

// The reference points into this value and dangles once the value is destroyed or assigned another
// type.
const std::string& Value::AsString() const {
    if (!IsString())
        Mismatch(Type::String, type());
    return std::get<std::string>(data_);
}

const Bytes& Value::AsBytes() const {
    if (!IsBytes())
        Mismatch(Type::Bytes, type());
    return std::get<Bytes>(data_);
}

Vector3 Value::AsVector3() const {
    if (!IsVector3())
        Mismatch(Type::Vector3, type());
    return std::get<Vector3>(data_);
}

const Value::Array& Value::AsArray() const {
    if (!IsArray())
        Mismatch(Type::Array, type());
    return std::get<Array>(data_);
}

// The non-const overload lets a caller edit the elements in place, without copying the array out
// and back.
Value::Array& Value::AsArray() {
    if (!IsArray())
        Mismatch(Type::Array, type());
    return std::get<Array>(data_);
}

const Value::Map& Value::AsMap() const {
    if (!IsMap())
        Mismatch(Type::Map, type());
    return std::get<Map>(data_);
}

Value::Map& Value::AsMap() {
    if (!IsMap())
        Mismatch(Type::Map, type());
    return std::get<Map>(data_);
}

// Variants compare the held type before the content, so Value(1) and Value(1.0) are unequal.
bool Value::operator==(const Value& other) const {
    return data_ == other.data_;
}

std::string Value::ToString() const {
    // Three floats in %g form take at most 12 characters each, 43 bytes with punctuation and
    // terminator, so 96 is ample.
    char buf[96];
    switch (type()) {
        case Type::Nil:
            return "nil";
        case Type::Int:
            return std::to_string(AsInt());
        case Type::Float:
            // %g keeps six significant digits and drops trailing zeros: 2.0 prints as 2, just like
            // the integer.
            std::snprintf(buf, sizeof buf, "%g", AsFloat());
            return buf;
        case Type::Bool:
            return AsBool() ? "true" : "false";
        case Type::String:
            return "\"" + AsString() + "\"";
        case Type::Bytes:
            return "<" + std::to_string(AsBytes().size()) + " bytes>";
        case Type::Vector3: {
            const Vector3 v = AsVector3();
            std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
            return buf;
        }
        case Type::Array: {
            std::string s = "[";
            // A size above 1 means something already follows the opening bracket. Elements never
            // print as empty text, so this puts separators only between them: "[", "[1", "[1, 2".
            for (const Value& v : AsArray())
                s += (s.size() > 1 ? ", " : "") + v.ToString();
            return s + "]";
        }
        case Type::Map: {
            std::string s = "{";
            // std::map iterates in key order, so the order of insertion does not show in the text.
            for (const auto& [k, v] : AsMap())
                s += (s.size() > 1 ? ", " : "") + k + ": " + v.ToString();
            return s + "}";
        }
    }
    return "?";
}

}  // namespace room
