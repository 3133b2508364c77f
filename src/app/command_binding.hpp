#pragma once
// Turns a plain function `Result<Reply> f(Arg1, Arg2, ...)` into a command
// handler: arguments are decoded by key in declaration order with the
// bridge's own texts, the reply is written as JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/command_spec.hpp"
#include "backend/known_secrets.hpp"
#include "backend/result.hpp"
#include "backend/secret_names.hpp"

namespace quelvar::app {

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::json_name)>> : std::true_type {};

template <class T>
ArgSpec arg_spec_of() {
    if constexpr (std::is_same_v<T, std::string>) return {{}, ArgType::Text};
    else if constexpr (std::is_same_v<T, bool>) return {{}, ArgType::Bool};
    else if constexpr (std::is_same_v<T, std::uint8_t>) return {{}, ArgType::U8};
    else if constexpr (std::is_same_v<T, std::uint16_t>) return {{}, ArgType::U16};
    else if constexpr (std::is_same_v<T, std::uint64_t>) return {{}, ArgType::U64};
    else if constexpr (std::is_same_v<T, std::int64_t>) return {{}, ArgType::I64};
    else if constexpr (std::is_same_v<T, json::Bytes>) return {{}, ArgType::Bytes};
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return {{}, ArgType::TextList};
    else if constexpr (std::is_same_v<T, std::vector<std::uint64_t>>) return {{}, ArgType::U64List};
    else {
        static_assert(IsRecord<T>::value, "unsupported command argument type");
        return {{}, ArgType::Record, T::json_name};
    }
}

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<Result<R> (*)(A...)> {
    using Reply = R;
    using Args = std::tuple<std::decay_t<A>...>;
};

std::string missing_key_text(const CommandSpec& spec, std::string_view key);
std::string invalid_arg_text(const CommandSpec& spec, std::string_view key, const std::string& why);

template <class T>
Result<T> decode_arg(const CommandSpec& spec, std::size_t index, Args& args) {
    std::string_view key = index < spec.args.size() ? spec.args[index].key : std::string_view{};
    std::string written;  // a member that came as bytes, for any other type than bytes
    std::optional<std::string_view> raw;
    if (json::Bytes* bytes = args.find_bytes(key)) {
        if constexpr (std::is_same_v<T, json::Bytes>) return std::move(*bytes);
        written = json::to_json(*bytes);
        raw = written;
    } else {
        raw = args.find(key);
    }
    if (!raw) return fail(missing_key_text(spec, key));
    auto decoded = json::from_argument<T>(*raw, backend::names_secret(key));
    if (!decoded) return fail(invalid_arg_text(spec, key, decoded.error().message));
    return std::move(*decoded);
}

template <class Tuple, std::size_t... I>
Result<Tuple> decode_args(const CommandSpec& spec, Args& args, std::index_sequence<I...>) {
    Tuple out;
    std::string error;
    // The first argument that fails ends decoding; later ones are not looked at.
    bool ok = ([&] {
        auto r = decode_arg<std::tuple_element_t<I, Tuple>>(spec, I, args);
        if (!r) {
            error = r.error();
            return false;
        }
        std::get<I>(out) = std::move(*r);
        return true;
    }() && ...);
    if (!ok) return fail(std::move(error));
    return out;
}

// Every error text of a command leaves for the page through here. Its parts
// from outside were masked where they entered it; this last filter catches
// what no word or number spells, and so never touches the program's own
// words.
inline Answer error_answer(std::string_view text) { return {false, backend::redact_composed(text)}; }

template <class R>
Answer to_answer(Result<R>&& r) {
    if (!r) return error_answer(r.error());
    if constexpr (std::is_same_v<R, Unit>) return {true, "null"};
    else if constexpr (std::is_same_v<R, json::Bytes>) return Answer::of_bytes(std::move(*r));
    else return {true, json::to_json(*r)};
}

// The answer of a command whose code threw, from inside the catch block:
// the call is answered with a Spanish text and the program goes on.
Answer thrown_answer(std::string_view command);

template <auto Fn>
Answer run_bound(const CommandSpec& spec, Args& args) {
    using Traits = FnTraits<decltype(Fn)>;
    using Values = typename Traits::Args;
    auto decoded = decode_args<Values>(spec, args, std::make_index_sequence<std::tuple_size_v<Values>>{});
    // Only the decoded values serve from here on: an uploaded file is not held
    // twice while it is sent.
    args.release();
    if (!decoded) return error_answer(decoded.error());
    return to_answer(std::apply(Fn, std::move(*decoded)));
}

template <auto Fn>
void invoke(const CommandSpec& spec, Args& args, Responder respond) {
    Answer answer;
    try {
        answer = run_bound<Fn>(spec, args);
    } catch (...) {
        answer = thrown_answer(spec.name);
    }
    respond(std::move(answer));
}

template <auto Fn>
std::vector<ArgSpec> signature() {
    using Args = typename FnTraits<decltype(Fn)>::Args;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::vector<ArgSpec>{arg_spec_of<std::tuple_element_t<I, Args>>()...};
    }(std::make_index_sequence<std::tuple_size_v<Args>>{});
}

// A value of each argument type that its command reads; texts under a
// secret's name, and records' secret fields, hold what `next` makes.
template <class T>
std::string sample_arg(std::string_view key, std::size_t& secrets, SecretNext next, void* state) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (!backend::names_secret(key)) return json::to_json(std::string("x"));
        ++secrets;
        return json::to_json(next(state));
    } else if constexpr (std::is_same_v<T, bool>) {
        return "false";
    } else if constexpr (std::is_integral_v<T>) {
        return key == "year" ? "2025" : "1";
    } else if constexpr (std::is_same_v<T, json::Bytes>) {
        return "[1]";
    } else if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<std::uint64_t>>) {
        return "[]";
    } else {
        T record{};
        auto make = [&] { return next(state); };
        secrets += json::fill_secrets(record, make);
        return json::to_json(record);
    }
}

template <auto Fn>
SecretSample secret_sample(const CommandSpec& spec, SecretNext next, void* state) {
    using Values = typename FnTraits<decltype(Fn)>::Args;
    SecretSample out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I < spec.args.size() && spec.args[I].key != "url"
              ? void(out.members += ",\"" + std::string(spec.args[I].key) + "\":" +
                                    sample_arg<std::tuple_element_t<I, Values>>(spec.args[I].key, out.secrets,
                                                                                next, state))
              : void()),
         ...);
    }(std::make_index_sequence<std::tuple_size_v<Values>>{});
    return out;
}

// Declares a command run by `Fn`.
template <auto Fn>
constexpr CommandSpec command(std::string_view name, Mode mode, std::span<const ArgSpec> args) {
    return {name, mode, args, &invoke<Fn>, &signature<Fn>, &secret_sample<Fn>};
}

// Declares a command whose code is not part of this build yet.
constexpr CommandSpec pending(std::string_view name, Mode mode, std::span<const ArgSpec> args) {
    return {name, mode, args, nullptr, nullptr};
}

}  // namespace quelvar::app
