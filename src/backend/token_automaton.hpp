#pragma once
// Every place in a text where one of many patterns stands as a whole token,
// found in one pass whatever their number: an Aho-Corasick automaton over the
// patterns' bytes, in which a word's beginning is a symbol of its own. A
// pattern that begins with a letter or digit thus matches only where a word
// begins in the text, and the pass never looks back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/word_class.hpp"

namespace quelvar::backend {

class TokenAutomaton {
public:
    TokenAutomaton() = default;
    explicit TokenAutomaton(const std::vector<std::string>& patterns);

    bool empty() const { return fail_.size() <= 1; }
    std::size_t memory_bytes() const;

    // Walks `text` once. Where patterns end at a place that closes a token
    // (the text ends, or the last character or the next one belongs to no
    // word), calls found(begin, end) for those that begin where a token may
    // (a word begins, or they begin with no letter or digit), the longest
    // first, until one call answers true. Gives the bytes of the text's tail
    // that begin a pattern where a token may: a pattern cut by the end.
    template <class Found>
    std::size_t scan(std::string_view text, Found&& found) const {
        if (empty()) return 0;
        std::uint32_t s = 0;
        bool prev_word = false;
        std::size_t i = 0;
        TextChar c = text.empty() ? TextChar{} : char_at(text, 0);
        while (i < text.size()) {
            if (c.word && !prev_word) s = step(s, kWordStart);
            for (std::size_t k = 0; k < c.size; ++k) s = step(s, static_cast<unsigned char>(text[i + k]));
            const std::size_t e = i + c.size;
            const TextChar next = e < text.size() ? char_at(text, e) : TextChar{};
            if (!c.word || !next.word) {
                for (std::uint32_t t = term_len_[s] ? s : dict_[s]; t != 0; t = dict_[t]) {
                    if (found(e - term_len_[t], e)) break;
                }
            }
            prev_word = c.word;
            i = e;
            c = next;
        }
        return tail_len_[s];
    }

private:
    static constexpr unsigned kWordStart = 256;

    // The state an edge leads to, or 0. Most states have an edge or two:
    // looked at in turn; the few with many are searched.
    std::uint32_t child(std::uint32_t s, unsigned sym) const {
        if (s == 0) return root_[sym];
        const std::uint32_t first = edge_begin_[s], last = edge_begin_[s + 1];
        if (last - first <= 8) {
            for (std::uint32_t k = first; k < last; ++k) {
                if (edge_sym_[k] == sym) return edge_to_[k];
            }
            return 0;
        }
        return search(first, last, sym);
    }
    std::uint32_t search(std::uint32_t first, std::uint32_t last, unsigned sym) const;
    std::uint32_t step(std::uint32_t s, unsigned sym) const {
        for (;;) {
            if (const std::uint32_t c = child(s, sym)) return c;
            if (s == 0) return 0;
            s = fail_[s];
        }
    }

    // Per state: its failure state, the next state down its failure chain
    // where a pattern ends, the bytes of the pattern that ends at it (0 for
    // none), the bytes of the patterns' text it stands for, and where its
    // edges begin (sorted by symbol). State 0 is the root.
    std::vector<std::uint32_t> fail_, dict_, term_len_, tail_len_, edge_begin_;
    std::vector<std::uint16_t> edge_sym_;
    std::vector<std::uint32_t> edge_to_;
    std::vector<std::uint32_t> root_{};  // the root's edges by symbol, 0 for none
};

}  // namespace quelvar::backend
