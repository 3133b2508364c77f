#include <algorithm>
#include <vector>

#include "backend/json/codec.hpp"

namespace quelvar::json {
namespace {

// A member of an object being copied, as written in the copy: from its key's
// opening quote to the end of its value, counted from the object's '{'.
struct Member {
    std::size_t begin;
    std::size_t end;
};

int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The next byte of a key as write_string wrote it, undoing its escapes (the
// short ones and \u00xx); `p` moves past it.
unsigned char next_key_byte(const char*& p) {
    if (*p != '\\') return static_cast<unsigned char>(*p++);
    const char c = p[1];
    p += 2;
    switch (c) {
        case 'b': return '\b';
        case 't': return '\t';
        case 'n': return '\n';
        case 'f': return '\f';
        case 'r': return '\r';
        case 'u': {
            const int v = hex_digit(p[2]) * 16 + hex_digit(p[3]);
            p += 4;
            return static_cast<unsigned char>(v);
        }
        default: return static_cast<unsigned char>(c);  // '"' or '\\'
    }
}

// How a's key compares with b's in byte order (<0, 0, >0); both written in
// `object`.
int key_order(std::string_view object, const Member& a, const Member& b) {
    const char* p = object.data() + a.begin + 1;
    const char* q = object.data() + b.begin + 1;
    for (;;) {
        // The bytes that stand for themselves, as most keys are, compare as they are.
        while (*p == *q && *p != '"' && *p != '\\') ++p, ++q;
        if (*p == '"' || *q == '"') return (*p == '"' ? 0 : 1) - (*q == '"' ? 0 : 1);
        const unsigned char x = next_key_byte(p);
        const unsigned char y = next_key_byte(q);
        if (x != y) return x < y ? -1 : 1;
    }
}

// The object written at `object_begin` as read, members put in key order; of
// a key given twice the last one read stays.
void put_in_order(std::string& out, std::size_t object_begin, std::vector<Member>& members) {
    // Equal keys stay in reading order, without the buffer of a stable sort.
    std::sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        const int order = key_order(std::string_view(out).substr(object_begin), a, b);
        return order < 0 || (order == 0 && a.begin < b.begin);
    });
    const std::string as_read = out.substr(object_begin);
    out.resize(object_begin);
    out += '{';
    bool first = true;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && key_order(as_read, members[i], members[i + 1]) == 0) continue;
        if (!first) out += ',';
        first = false;
        out.append(as_read, members[i].begin, members[i].end - members[i].begin);
    }
    out += '}';
}

bool copy_value(Reader& r, std::string& out, std::string& scratch);

bool copy_object(Reader& r, std::string& out, std::string& scratch) {
    if (!r.enter()) return false;
    r.advance();
    const std::size_t object_begin = out.size();
    out += '{';
    std::vector<Member> members;
    bool in_order = true;
    bool first = true, more = true;
    while (true) {
        if (!r.next_member(first, more)) return false;
        if (!more) break;
        std::string_view key;
        if (!r.read_key(key)) return false;
        if (!members.empty()) out += ',';
        Member& m = members.emplace_back(Member{out.size() - object_begin, 0});
        write_string(out, key);
        out += ':';
        if (!r.colon() || !copy_value(r, out, scratch)) return false;
        members.back().end = out.size() - object_begin;
        if (in_order && members.size() > 1) {
            in_order = key_order(std::string_view(out).substr(object_begin), members[members.size() - 2], m) < 0;
        }
    }
    r.advance();
    r.leave();
    out += '}';
    if (!in_order) put_in_order(out, object_begin, members);
    return true;
}

bool copy_value(Reader& r, std::string& out, std::string& scratch) {
    const int c = r.peek();
    switch (c) {
        case Reader::kEnd: return r.fail_eof_value();
        case 'n':
            r.advance();
            out += "null";
            return r.read_literal("ull");
        case 't':
            r.advance();
            out += "true";
            return r.read_literal("rue");
        case 'f':
            r.advance();
            out += "false";
            return r.read_literal("alse");
        case '"':
            if (!r.read_string(scratch)) return false;
            write_string(out, scratch);
            return true;
        case '[': {
            if (!r.enter()) return false;
            r.advance();
            out += '[';
            bool first = true, more = true, empty = true;
            while (true) {
                if (!r.next_element(first, more)) return false;
                if (!more) break;
                if (!empty) out += ',';
                empty = false;
                if (!copy_value(r, out, scratch)) return false;
            }
            r.advance();
            r.leave();
            out += ']';
            return true;
        }
        case '{': return copy_object(r, out, scratch);
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                Number n;
                if (!r.read_number(n)) return false;
                switch (n.kind) {
                    case Number::Kind::Unsigned: write_u64(out, n.u); break;
                    case Number::Kind::Signed: write_i64(out, n.i); break;
                    case Number::Kind::Float: write_f64(out, n.d); break;
                }
                return true;
            }
            return r.fail_peek("expected value");
    }
}

}  // namespace

bool read_value_text(Reader& r, std::string& out) {
    out.clear();
    // The compact text is seldom longer than what it was read from.
    out.reserve(static_cast<std::size_t>(r.end() - r.cursor()));
    std::string scratch;
    return copy_value(r, out, scratch);
}

}  // namespace quelvar::json
