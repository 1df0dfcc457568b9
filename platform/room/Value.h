#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace room {

// Three 32-bit floats: a world position as events carry it.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vector3&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

// Thrown by the As... accessors when a value holds another type: event handlers
// read their content with them, so a wrong shape ends the handling, nothing else.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A content value of events, remote calls and properties: what the wire can carry.
class Value {
public:
    enum class Type : std::uint8_t { Nil, Int, Float, Bool, String, Bytes, Vector3, Array, Map };
    using Array = std::vector<Value>;
    using Map = std::map<std::string, Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : data_(v) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value(T v)
        : data_(static_cast<std::int64_t>(v)) {}
    template <typename T>
    requires std::is_floating_point_v<T> Value(T v) : data_(static_cast<double>(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string_view v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(Bytes v) : data_(std::move(v)) {}
    Value(Vector3 v) : data_(v) {}
    Value(Array v) : data_(std::move(v)) {}
    Value(Map v) : data_(std::move(v)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool IsNil() const { return type() == Type::Nil; }
    bool IsInt() const { return type() == Type::Int; }
    bool IsFloat() const { return type() == Type::Float; }
    bool IsBool() const { return type() == Type::Bool; }
    bool IsString() const { return type() == Type::String; }
    bool IsBytes() const { return type() == Type::Bytes; }
    bool IsVector3() const { return type() == Type::Vector3; }
    bool IsArray() const { return type() == Type::Array; }
    bool IsMap() const { return type() == Type::Map; }

    // Strict: an integer is not a float and a float is not an integer.
    std::int64_t AsInt() const;
    double AsFloat() const;
    bool AsBool() const;
    const std::string& AsString() const;
    const Bytes& AsBytes() const;
    Vector3 AsVector3() const;
    const Array& AsArray() const;
    Array& AsArray();
    const Map& AsMap() const;
    Map& AsMap();

    bool operator==(const Value& other) const;

    static const char* TypeName(Type type);
    // Short readable form for logs, e.g. [1, "a", (0, 1, 2)].
    std::string ToString() const;

private:
    std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes, Vector3, Array, Map> data_;
};

}  // namespace room
