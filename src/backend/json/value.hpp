#pragma once
// A free JSON value: replies passed through and bodies assembled member by
// member. Object members stay in ascending byte order of their keys and
// numbers keep the form they were read in (integer or floating point).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quelvar::json {

class Value {
public:
    enum class Kind : uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };
    struct Member;
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;  // sorted by key bytes, keys unique

    // Those that build the variant are defined below, once Member is
    // complete: clang instantiates the members' vector there and needs it.
    Value() = default;  // null
    Value(std::nullptr_t);
    static Value null();
    static Value boolean(bool b);
    static Value u64(uint64_t n);
    // A non-negative integer is kept as unsigned, so equal numbers compare equal.
    static Value i64(int64_t n);
    static Value f64(double d);
    static Value string(std::string s);
    static Value array();
    static Value array(Array items);
    static Value object();
    // Members in any order; a key given twice keeps its last value.
    static Value object(std::vector<Member> members);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
    bool is_integer() const { return kind() == Kind::Unsigned || kind() == Kind::Signed; }
    bool is_u64() const { return kind() == Kind::Unsigned; }
    bool is_i64() const;  // an integer that fits a signed 64-bit number
    bool is_f64() const { return kind() == Kind::Float; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // Accessors; the value must be of the kind asked for (as_f64: any number).
    bool as_bool() const { return std::get<1>(data_); }
    uint64_t as_u64() const { return std::get<2>(data_); }
    int64_t as_i64() const;
    double as_f64() const;
    const std::string& as_string() const { return std::get<5>(data_); }
    std::string& as_string() { return std::get<5>(data_); }
    const Array& as_array() const { return std::get<6>(data_); }
    Array& as_array() { return std::get<6>(data_); }
    const Object& members() const { return std::get<7>(data_); }

    // Objects: the member's value, or nullptr (also when this is no object).
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Objects: inserts or replaces a member; arrays: appends. Both return *this.
    Value& set(std::string key, Value v);
    Value& push(Value v);
    // Number of elements or members (0 for other kinds).
    size_t size() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    using Data = std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Array, Object>;
    explicit Value(Data d);
    Data data_;
};

struct Value::Member {
    std::string key;
    Value value;
    friend bool operator==(const Member& a, const Member& b) { return a.key == b.key && a.value == b.value; }
};

inline Value::Value(std::nullptr_t) {}
inline Value::Value(Data d) : data_(std::move(d)) {}
inline Value Value::null() { return Value(); }
inline Value Value::boolean(bool b) { return Value(Data(std::in_place_index<1>, b)); }
inline Value Value::u64(uint64_t n) { return Value(Data(std::in_place_index<2>, n)); }
inline Value Value::i64(int64_t n) {
    return n >= 0 ? u64(static_cast<uint64_t>(n)) : Value(Data(std::in_place_index<3>, n));
}
inline Value Value::f64(double d) { return Value(Data(std::in_place_index<4>, d)); }
inline Value Value::string(std::string s) { return Value(Data(std::in_place_index<5>, std::move(s))); }
inline Value Value::array() { return array(Array{}); }
inline Value Value::array(Array items) { return Value(Data(std::in_place_index<6>, std::move(items))); }
inline Value Value::object() { return Value(Data(std::in_place_index<7>, Object{})); }

// Compact text with object members in ascending key order.
void write_value(std::string& out, const Value& v);

}  // namespace quelvar::json
