/*
 * Builds the tables that scan walks. The constructor first grows a trie from the patterns, then
 * packs its edges into sorted arrays, then links the states breadth first; each stage reads what
 * the one before it finished. State 0 is the root and no edge leads to it, so 0 also serves as "no
 * edge" and "end of chain".
 */
#include "backend/token_automaton.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace quelvar::backend {

TokenAutomaton::TokenAutomaton(const std::vector<std::string>& patterns) {
    // The trie, each edge kept once by (state, symbol).
    std::unordered_map<std::uint64_t, std::uint32_t> edges;
    std::vector<std::tuple<std::uint32_t, std::uint16_t, std::uint32_t>> listed;
    term_len_.assign(1, 0);
    tail_len_.assign(1, 0);
    auto add = [&](std::uint32_t s, unsigned sym) {
        // Symbols go up to 256, which takes nine bits; with a shift of eight, kWordStart would be
        // confused with a byte 0.
        const std::uint64_t key = (std::uint64_t{s} << 9) | sym;
        auto [at, inserted] = edges.try_emplace(key, static_cast<std::uint32_t>(term_len_.size()));
        if (inserted) {
            listed.emplace_back(s, static_cast<std::uint16_t>(sym), at->second);
            term_len_.push_back(0);
            // kWordStart is no byte of the text and adds no length: "ab" makes three states with
            // tail lengths 0, 1 and 2.
            tail_len_.push_back(tail_len_[s] + (sym == kWordStart ? 0 : 1));
        }
        return at->second;
    };
    for (const std::string& p : patterns) {
        if (p.empty()) continue;
        std::uint32_t s = 0;
        bool prev_word = false;
        for (std::size_t i = 0; i < p.size();) {
            const TextChar c = char_at(p, i);
            if (c.word && !prev_word) s = add(s, kWordStart);
            for (std::size_t k = 0; k < c.size; ++k) s = add(s, static_cast<unsigned char>(p[i + k]));
            prev_word = c.word;
            i += c.size;
        }
        // The length is in bytes, because scan subtracts it from the end offset to find the
        // beginning. A repeated pattern ends at the same state and changes nothing.
        term_len_[s] = static_cast<std::uint32_t>(p.size());
    }
    edges.clear();

    const std::size_t states = term_len_.size();
    std::sort(listed.begin(), listed.end());
    edge_begin_.assign(states + 1, 0);
    edge_sym_.reserve(listed.size());
    edge_to_.reserve(listed.size());
    for (const auto& [from, sym, to] : listed) {
        // Counts are kept one place ahead, so the running sum below turns them into starts: two
        // edges from state 0 and one from state 1 give 0, 2, 1, then 0, 2, 3.
        ++edge_begin_[from + 1];
        edge_sym_.push_back(sym);
        edge_to_.push_back(to);
    }
    listed = {};
    for (std::size_t s = 0; s < states; ++s) edge_begin_[s + 1] += edge_begin_[s];
    root_.assign(kWordStart + 1, 0);
    for (std::uint32_t k = edge_begin_[0]; k < edge_begin_[1]; ++k) root_[edge_sym_[k]] = edge_to_[k];

    // Failure and output links, breadth first.
    fail_.assign(states, 0);
    dict_.assign(states, 0);
    std::vector<std::uint32_t> queue;
    queue.reserve(states);
    // The root's children keep failure state 0. Taking states in order of depth means that every
    // shallower state, and so every failure target, has its links before they are read.
    for (std::uint32_t k = edge_begin_[0]; k < edge_begin_[1]; ++k) queue.push_back(edge_to_[k]);
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const std::uint32_t u = queue[q];
        for (std::uint32_t k = edge_begin_[u]; k < edge_begin_[u + 1]; ++k) {
            const std::uint32_t v = edge_to_[k];
            const unsigned sym = edge_sym_[k];
            std::uint32_t f = fail_[u];
            while (f != 0 && child(f, sym) == 0) f = fail_[f];
            const std::uint32_t target = child(f, sym);
            fail_[v] = target != v ? target : 0;
            // Nearest shorter suffix that is a whole pattern: the failure state itself if a
            // pattern ends there, else the one it already points to.
            dict_[v] = term_len_[fail_[v]] ? fail_[v] : dict_[fail_[v]];
            queue.push_back(v);
        }
    }
}

std::uint32_t TokenAutomaton::search(std::uint32_t first, std::uint32_t last, unsigned sym) const {
    const auto from = edge_sym_.begin() + first, to = edge_sym_.begin() + last;
    // Relies on the sort by state and symbol above; an unsorted range would lose edges.
    const auto at = std::lower_bound(from, to, sym);
    return at != to && *at == sym ? edge_to_[static_cast<std::size_t>(at - edge_sym_.begin())] : 0;
}

std::size_t TokenAutomaton::memory_bytes() const {
    // Counts the elements in use, not the vectors' spare capacity.
    return (fail_.size() + dict_.size() + term_len_.size() + tail_len_.size() + edge_begin_.size() + edge_to_.size() +
            root_.size()) * sizeof(std::uint32_t) +
           edge_sym_.size() * sizeof(std::uint16_t);
}

}  // namespace quelvar::backend
