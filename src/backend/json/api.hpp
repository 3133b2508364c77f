#pragma once
// Entry points: reading a T from a reply's text or bytes or from a page
// argument, and writing a T as compact JSON.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/json/codec.hpp"
#include "backend/json/error.hpp"
#include "backend/json/record.hpp"
#include "backend/result.hpp"

namespace quelvar::json {

namespace detail {
template <class T>
Result<T, Error> read_whole(std::string_view text, Source source, bool secret = false) {
    Reader r(text, source);
    r.set_secret(secret);
    T value{};
    if (!Codec<T>::read(r, value) || !r.finish()) return quelvar::fail(r.take_error());
    return value;
}
}  // namespace detail

// A reply already decoded as UTF-8 (label-driven requests).
template <class T>
Result<T, Error> from_text(std::string_view text) {
    return detail::read_whole<T>(text, Source::Text);
}

// A reply's raw bytes (inline requests): invalid UTF-8 in a string fails.
template <class T>
Result<T, Error> from_bytes(std::string_view bytes) {
    return detail::read_whole<T>(bytes, Source::Bytes);
}

// A page argument already parsed; failures carry no position.
template <class T>
Result<T, Error> from_value(const Value& v) {
    std::string text;
    write_value(text, v);
    return detail::read_whole<T>(text, Source::Value);
}

// The same page-argument rules over an argument's raw JSON text, without
// building a Value first (large byte contents stay cheap). A nested member
// given twice keeps its last value, as it would in a parsed argument. The
// value of a `secret` argument is never quoted in the failure text.
template <class T>
Result<T, Error> from_argument(std::string_view raw, bool secret = false) {
    return detail::read_whole<T>(raw, Source::Value, secret);
}

// The members of one JSON object, each as its raw JSON text, in the order
// given; a key given twice keeps its last value (in the place of its first).
using RawMembers = std::vector<std::pair<std::string, std::string_view>>;
Result<RawMembers, Error> object_members(std::string_view text);

// Any JSON value; an object member given twice keeps its last value.
inline Result<Value, Error> parse_value(std::string_view text) { return from_text<Value>(text); }

template <class T>
std::string to_json(const T& v) {
    std::string out;
    Codec<T>::write(out, v);
    return out;
}

}  // namespace quelvar::json
