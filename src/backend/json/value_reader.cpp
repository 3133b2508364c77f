/*
 * Reads one JSON value into a tree of Value objects, choosing the branch by the next character and
 * calling itself for array elements and member values. A false from the Reader is passed straight
 * up through each level. Whatever follows the value is left unread for the caller.
 */
#include "backend/json/codec.hpp"

namespace quelvar::json {

bool read_value(Reader& r, Value& out) {
    int c = r.peek();
    switch (c) {
        case Reader::kEnd: return r.fail_eof_value();
        // `out` is set before the rest of the word is matched, so it may already hold the value
        // when the call returns false.
        case 'n': r.advance(); out = Value(); return r.read_literal("ull");
        case 't': r.advance(); out = Value::boolean(true); return r.read_literal("rue");
        case 'f': r.advance(); out = Value::boolean(false); return r.read_literal("alse");
        case '"': {
            std::string s;
            if (!r.read_string(s)) return false;
            out = Value::string(std::move(s));
            return true;
        }
        case '[': {
            if (!r.enter()) return false;
            r.advance();
            Value::Array items;
            bool first = true, more = true;
            while (true) {
                if (!r.next_element(first, more)) return false;
                if (!more) break;
                // Read in place: the reference stays good because nested calls grow vectors of
                // their own, not `items`.
                if (!read_value(r, items.emplace_back())) return false;
            }
            r.advance();
            r.leave();
            // `out` is assigned only once the array is closed; a failure midway leaves it as it
            // was.
            out = Value::array(std::move(items));
            return true;
        }
        case '{': {
            if (!r.enter()) return false;
            r.advance();
            std::vector<Value::Member> members;
            bool first = true, more = true;
            while (true) {
                if (!r.next_member(first, more)) return false;
                if (!more) break;
                std::string_view key;
                if (!r.read_key(key)) return false;
                Value::Member& m = members.emplace_back();
                // Copied before the value is read, since the view doesn't own its characters. A
                // key given twice makes two members here, in reading order.
                m.key.assign(key);
                if (!r.colon() || !read_value(r, m.value)) return false;
            }
            r.advance();
            r.leave();
            out = Value::object(std::move(members));
            return true;
        }
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                Number n;
                if (!r.read_number(n)) return false;
                switch (n.kind) {
                    case Number::Kind::Unsigned: out = Value::u64(n.u); break;
                    case Number::Kind::Signed: out = Value::i64(n.i); break;
                    case Number::Kind::Float: out = Value::f64(n.d); break;
                }
                return true;
            }
            return r.fail_peek("expected value");
    }
}

}  // namespace quelvar::json
