#pragma once
// Records declared once (name and fields with key, member and presence);
// the declaration drives both reading and writing.
//
//   struct AuthUser {
//       uint64_t id{};
//       std::string username;
//       static constexpr std::string_view json_name = "AuthUser";
//       static auto json_fields() {
//           using namespace quelvar::json;
//           return fields(field("id", &AuthUser::id), field("username", &AuthUser::username));
//       }
//   };
//
// A std::optional member is optional (absent or null -> none, written as null);
// field(...).or_default(v) is defaulted (absent -> v, null refused);
// field(...).also("k2") accepts a further key when reading;
// field(...).added() marks a member added beyond the record's own list, so
// that the page can show what it reads. Such a member is read leniently (see
// Reader::lenient): absent, null or of any other shape it keeps its empty
// value and never fails the reply. Added members come last and are not part
// of the array form, whose length keeps the record's own count.
//
// A field whose key names a secret (backend::names_secret) is never quoted
// in a failure text, and its place in the array form is known, so that an
// excerpt of a reply in that form can hide it.
#include <array>
#include <bitset>
#include <cassert>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "backend/json/codec.hpp"
#include "backend/json/key_index.hpp"
#include "backend/secret_names.hpp"

namespace quelvar::json {

template <class T>
struct is_optional : std::false_type {};
template <class U>
struct is_optional<std::optional<U>> : std::true_type {};

template <class R, class M>
struct FieldSpec {
    using record_type = R;
    using member_type = M;

    std::string_view key;
    M R::*member;
    std::array<std::string_view, 3> other_keys{};
    size_t other_count = 0;
    std::optional<M> fallback;  // set: the field is defaulted
    bool extra = false;         // an added member

    FieldSpec added() const {
        FieldSpec f = *this;
        f.extra = true;
        return f;
    }
    FieldSpec or_default(M value) const {
        FieldSpec f = *this;
        f.fallback.emplace(std::move(value));
        return f;
    }
    FieldSpec also(std::string_view other) const {
        FieldSpec f = *this;
        assert(f.other_count < f.other_keys.size());
        f.other_keys[f.other_count++] = other;
        return f;
    }
};

template <class R, class M>
FieldSpec<R, M> field(std::string_view key, M R::*member) {
    return FieldSpec<R, M>{key, member, {}, 0, std::nullopt, false};
}

template <class... F>
std::tuple<F...> fields(F... f) {
    return std::tuple<F...>(std::move(f)...);
}

template <class T>
concept JsonRecord = requires {
    { T::json_name } -> std::convertible_to<std::string_view>;
    T::json_fields();
};

template <JsonRecord R>
class RecordTable {
public:
    using Specs = decltype(R::json_fields());
    static constexpr size_t N = std::tuple_size_v<Specs>;

    static const RecordTable& get() {
        static const RecordTable table;
        return table;
    }

    bool read(Reader& r, R& out) const {
        int c = r.peek();
        if (c == '{') return read_object(r, out);
        if (c == '[') return read_array(r, out);
        if (c == Reader::kEnd) return r.fail_eof_value();
        return r.fail_invalid_type(expected_);
    }

    void write(std::string& out, const R& v) const {
        out += '{';
        write_fields(out, v, std::make_index_sequence<N>{});
        out += '}';
    }

    // The places of the secret fields in the array form.
    std::span<const size_t> secret_places() const { return secret_places_; }

    // Sets each text field whose key names a secret, in records within too, to
    // what `next()` gives; answers how many. Lets a test send a body whose
    // every secret it knows.
    template <class Next>
    size_t fill_secrets(R& v, Next& next) const {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return (fill_secret<I>(v, next) + ... + size_t{0});
        }(std::make_index_sequence<N>{});
    }

private:
    using ReadFn = bool (*)(const RecordTable&, Reader&, R&);
    using AbsentFn = bool (*)(const RecordTable&, R&);

    RecordTable() : specs_(R::json_fields()) {
        init(std::make_index_sequence<N>{});
        index_.build();
        while (own_ < N && !extra_[own_]) ++own_;
        for (size_t i = own_; i < N; ++i) assert(extra_[i] && "added members come last");
        for (size_t i = 0; i < own_; ++i) {
            if (secret_[i]) secret_places_.push_back(i);
        }
        expected_ = "struct " + std::string(R::json_name);
        expected_length_ = expected_ + " with " + std::to_string(own_) + (own_ == 1 ? " element" : " elements");
    }

    template <size_t... I>
    void init(std::index_sequence<I...>) {
        (init_one<I>(), ...);
    }

    template <size_t I>
    void init_one() {
        const auto& spec = std::get<I>(specs_);
        using M = typename std::tuple_element_t<I, Specs>::member_type;
        keys_[I] = spec.key;
        index_.add(spec.key, static_cast<int>(I));
        for (size_t k = 0; k < spec.other_count; ++k) index_.add(spec.other_keys[k], static_cast<int>(I));
        std::string quoted;
        write_string(quoted, spec.key);
        prefixes_[I] = (I == 0 ? "" : ",") + quoted + ":";
        month_[I] = std::is_same_v<M, uint8_t> && spec.key == "month";
        defaulted_[I] = spec.fallback.has_value();
        extra_[I] = spec.extra;
        secret_[I] = backend::names_secret(spec.key);
        readers_[I] = spec.extra ? &read_added<I> : &read_field<I>;
        absent_[I] = &absent_field<I>;
    }

    template <size_t I>
    static bool read_field(const RecordTable& t, Reader& r, R& out) {
        using M = typename std::tuple_element_t<I, Specs>::member_type;
        return Codec<M>::read(r, out.*(std::get<I>(t.specs_).member));
    }

    // The value is first skipped, so that a syntax fault still fails the
    // reply; then read again on its own, leniently, and dropped if it does
    // not fit.
    template <size_t I>
    static bool read_added(const RecordTable& t, Reader& r, R& out) {
        using M = typename std::tuple_element_t<I, Specs>::member_type;
        r.peek();
        const char* start = r.cursor();
        if (!r.skip_value()) return false;
        Reader own(std::string_view(start, static_cast<size_t>(r.cursor() - start)), r.source());
        own.set_lenient();
        M value{};
        if (!Codec<M>::read(own, value) || !own.finish()) value = M{};
        out.*(std::get<I>(t.specs_).member) = std::move(value);
        return true;
    }

    // Fills a field that the source left out; false when it is required.
    template <size_t I>
    static bool absent_field(const RecordTable& t, R& out) {
        const auto& spec = std::get<I>(t.specs_);
        using M = typename std::tuple_element_t<I, Specs>::member_type;
        if (spec.extra) {
            out.*(spec.member) = M{};
            return true;
        }
        if (spec.fallback) {
            out.*(spec.member) = *spec.fallback;
            return true;
        }
        if constexpr (is_optional<M>::value) {
            (out.*(spec.member)).reset();
            return true;
        } else {
            return false;
        }
    }

    bool read_member(Reader& r, size_t i, R& out) const {
        const bool outer = r.secret();
        r.set_secret(outer || secret_[i]);
        const bool ok = readers_[i](*this, r, out);
        r.set_secret(outer);
        return ok;
    }

    bool read_object(Reader& r, R& out) const {
        if (!r.enter()) return false;
        r.advance();
        std::bitset<N> seen;
        std::string scratch;
        bool first = true, more = true;
        size_t guess = 0;  // replies usually follow declaration order
        while (true) {
            if (!r.next_member(first, more)) return false;
            if (!more) break;
            std::string_view key;
            if (!r.read_key(key)) return false;
            int found = guess < N && keys_[guess] == key ? static_cast<int>(guess) : index_.find(key);
            if (found < 0 && r.lenient()) found = index_.find(other_case(key, scratch));
            if (found < 0) {
                if (!r.colon() || !r.skip_value()) return false;
                continue;
            }
            auto i = static_cast<size_t>(found);
            // A parsed page argument has no repeated keys: the last one won.
            if (seen[i] && r.source() != Source::Value) {
                // An added member given twice is dropped, never the reply.
                if (extra_[i]) {
                    if (!r.colon() || !r.skip_value()) return false;
                    absent_[i](*this, out);
                    continue;
                }
                r.peek();
                return r.fail("duplicate field `" + std::string(keys_[i]) + "`");
            }
            seen[i] = true;
            if (!r.colon() || !read_member(r, i, out)) return false;
            guess = i + 1;
        }
        r.advance();
        r.leave();
        for (size_t i = 0; i < N; ++i) {
            if (!seen[i] && !absent_[i](*this, out)) return r.fail("missing field `" + std::string(keys_[i]) + "`");
        }
        return true;
    }

    bool read_array(Reader& r, R& out) const {
        if (!r.enter()) return false;
        r.advance();
        bool first = true, more = true;
        size_t count = 0;
        for (; count < own_; ++count) {
            if (!r.next_element(first, more)) return false;
            if (!more) break;
            if (!read_member(r, count, out)) return false;
        }
        for (size_t i = own_; i < N; ++i) absent_[i](*this, out);
        if (count < own_) {
            r.advance();
            r.leave();
            for (size_t i = count; i < own_; ++i) {
                if (!defaulted_[i])
                    return r.fail("invalid length " + std::to_string(count) + ", expected " + expected_length_);
                absent_[i](*this, out);
            }
            return true;
        }
        int c = r.peek();
        if (c == ']') {
            r.advance();
            r.leave();
            return true;
        }
        if (r.source() == Source::Value) return fail_surplus(r);
        if (c == ',') {
            r.advance();
            if (r.peek() == ']') return r.fail_peek("trailing comma");
            return r.fail_peek("trailing characters");
        }
        if (c == Reader::kEnd) return r.fail_peek("EOF while parsing a list");
        return r.fail_peek("trailing characters");
    }

    // A page argument with more values than fields: counted to name its length.
    bool fail_surplus(Reader& r) const {
        size_t total = own_;
        bool first = false, more = true;
        while (true) {
            if (!r.next_element(first, more)) return false;
            if (!more) break;
            if (!r.skip_value()) return false;
            ++total;
        }
        return r.fail_unplaced("invalid length " + std::to_string(total) + ", expected fewer elements in array");
    }

    template <size_t I, class Next>
    size_t fill_secret(R& v, Next& next) const {
        using M = typename std::tuple_element_t<I, Specs>::member_type;
        M& field = v.*(std::get<I>(specs_).member);
        if constexpr (JsonRecord<M>) {
            return RecordTable<M>::get().fill_secrets(field, next);
        } else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::optional<std::string>>) {
            if (!secret_[I]) return 0;
            field = next();
            return 1;
        } else {
            return 0;
        }
    }

    template <size_t... I>
    void write_fields(std::string& out, const R& v, std::index_sequence<I...>) const {
        (write_field<I>(out, v), ...);
    }

    template <size_t I>
    void write_field(std::string& out, const R& v) const {
        using M = typename std::tuple_element_t<I, Specs>::member_type;
        const M& value = v.*(std::get<I>(specs_).member);
        if constexpr (std::is_same_v<M, uint8_t>) {
            if (month_[I]) {
                ObjectWriter object{out, I == 0};
                write_month_entry(object, value);
                return;
            }
        }
        out += prefixes_[I];
        Codec<M>::write(out, value);
    }

    Specs specs_;
    std::string expected_, expected_length_;
    KeyIndex index_;
    std::array<std::string_view, N> keys_{};
    std::array<std::string, N> prefixes_{};
    std::array<bool, N> month_{}, defaulted_{}, extra_{}, secret_{};
    std::vector<size_t> secret_places_;
    size_t own_ = 0;  // members of the array form: all but the added ones
    std::array<ReadFn, N> readers_{};
    std::array<AbsentFn, N> absent_{};
};

template <JsonRecord R>
struct Codec<R> {
    static bool read(Reader& r, R& out) { return RecordTable<R>::get().read(r, out); }
    static void write(std::string& out, const R& v) { RecordTable<R>::get().write(out, v); }
};

// RecordTable::fill_secrets for a record; nothing for any other type.
template <class T, class Next>
size_t fill_secrets(T& v, Next& next) {
    if constexpr (JsonRecord<T>) return RecordTable<T>::get().fill_secrets(v, next);
    else return 0;
}

// Where a T's array form holds secrets; none for anything but a record.
template <class T>
std::span<const size_t> secret_places() {
    if constexpr (JsonRecord<T>) return RecordTable<T>::get().secret_places();
    else return {};
}

}  // namespace quelvar::json
