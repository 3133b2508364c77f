/*
 * Builds, queries and serializes a JSON value held in a variant. Building from a list and setting
 * a member both keep an object's members sorted by key with no key twice, and lookup depends on
 * that order for its binary search. Writing walks the same vectors recursively, so the text comes
 * out in key order without sorting again.
 */
#include "backend/json/value.hpp"

#include <algorithm>
#include <limits>

#include "backend/json/writer.hpp"

namespace quelvar::json {

namespace {
bool key_less(const Value::Member& m, std::string_view key) { return std::string_view(m.key) < key; }
}  // namespace

Value Value::object(std::vector<Member> members) {
    // The sort must be stable: equal keys keep their given order, so the last of each run is the
    // last one given. Members b:1, a:2, b:3 sort to a:2, b:1, b:3, and the loop below drops b:1.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.key < b.key; });
    // Of equal keys the last one given wins.
    Object unique;
    unique.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
        unique.push_back(std::move(members[i]));
    }
    return Value(Data(std::in_place_index<7>, std::move(unique)));
}

bool Value::is_i64() const {
    if (kind() == Kind::Signed) return true;
    return kind() == Kind::Unsigned && as_u64() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

int64_t Value::as_i64() const {
    if (kind() == Kind::Signed) return std::get<3>(data_);
    // Call is_i64 first: an unsigned value of 2^63 would come out negative, and a non-integer kind
    // makes std::get throw.
    return static_cast<int64_t>(as_u64());
}

double Value::as_f64() const {
    switch (kind()) {
        case Kind::Unsigned: return static_cast<double>(std::get<2>(data_));
        case Kind::Signed: return static_cast<double>(std::get<3>(data_));
        default: return std::get<4>(data_);
    }
}

const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const Object& obj = members();
    auto it = std::lower_bound(obj.begin(), obj.end(), key, key_less);
    return it != obj.end() && it->key == key ? &it->value : nullptr;
}

Value* Value::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

Value& Value::set(std::string key, Value v) {
    // Throws std::bad_variant_access unless this is an object, null included. An insertion moves
    // later members, so pointers from an earlier find may dangle.
    Object& obj = std::get<7>(data_);
    auto it = std::lower_bound(obj.begin(), obj.end(), std::string_view(key), key_less);
    if (it != obj.end() && it->key == key)
        it->value = std::move(v);
    else
        obj.insert(it, Member{std::move(key), std::move(v)});
    return *this;
}

Value& Value::push(Value v) {
    std::get<6>(data_).push_back(std::move(v));
    return *this;
}

size_t Value::size() const {
    if (is_array()) return as_array().size();
    if (is_object()) return members().size();
    return 0;
}

// The variant compares the kind first, so unsigned 1 and float 1.0 differ; objects compare equal
// whatever order their members were given in.
bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

void write_value(std::string& out, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: out += "null"; return;
        case Value::Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
        case Value::Kind::Unsigned: write_u64(out, v.as_u64()); return;
        case Value::Kind::Signed: write_i64(out, v.as_i64()); return;
        case Value::Kind::Float: write_f64(out, v.as_f64()); return;
        case Value::Kind::String: write_string(out, v.as_string()); return;
        case Value::Kind::Array: {
            out += '[';
            bool first = true;
            for (const Value& item : v.as_array()) {
                if (!first) out += ',';
                first = false;
                // Recursion goes as deep as the value is nested.
                write_value(out, item);
            }
            out += ']';
            return;
        }
        case Value::Kind::Object: {
            out += '{';
            bool first = true;
            for (const Value::Member& m : v.members()) {
                if (!first) out += ',';
                first = false;
                write_string(out, m.key);
                out += ':';
                write_value(out, m.value);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace quelvar::json
