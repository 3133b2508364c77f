/*
 * Gathers uploads that arrive in pieces and hands out kept answers piece by piece, both looked up
 * by tokens drawn from one shared counter. An upload grows through the add calls until finish
 * takes it out; an answer is stored by keep and walked by next until its last piece. Clearing
 * drops both maps and moves the page number on.
 */
#include "app/transfers.hpp"

#include <glib.h>

#include <algorithm>
#include <exception>

namespace quelvar::app {
namespace {

// Room for `whole` at once; a size that cannot be had is left to grow as
// the pieces come.
template <class Buffer>
void make_room(Buffer& buffer, std::size_t whole) {
    if (whole <= buffer.capacity()) return;
    try {
        buffer.reserve(whole);
    } catch (const std::exception&) {
    }
}

}  // namespace

Transfers::Token Transfers::upload_for(Token upload) {
    if (upload == 0) {
        uploads_.emplace(++last_, Upload{});
        return last_;
    }
    // Unknown or finished tokens give 0 and never create an entry, so the adders can index the map
    // afterwards.
    return uploads_.contains(upload) ? upload : 0;
}

Transfers::Token Transfers::add_text(Token upload, std::string_view piece, std::size_t whole) {
    const Token token = upload_for(upload);
    if (token == 0) return 0;
    std::string& text = uploads_[token].text;
    make_room(text, whole);
    text.append(piece);
    return token;
}

Transfers::Token Transfers::add_bytes(Token upload, std::string_view member, std::string base64, std::size_t whole) {
    const Token token = upload_for(upload);
    if (token == 0) return 0;
    gsize size = 0;
    // Decoding overwrites the string taken by value, so the piece points into it and must be
    // copied before returning.
    const std::uint8_t* piece = g_base64_decode_inplace(base64.data(), &size);
    ByteMembers& members = uploads_[token].bytes;
    auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == member; });
    if (found == members.end()) found = members.emplace(members.end(), std::string(member), std::vector<std::uint8_t>{});
    make_room(found->second, whole);
    found->second.insert(found->second.end(), piece, piece + size);
    return token;
}

std::optional<Transfers::Upload> Transfers::finish(Token upload, std::string_view last) {
    auto found = uploads_.find(upload);
    if (found == uploads_.end()) return std::nullopt;
    // Moved out before the erase, which destroys the entry; the token is unknown from then on.
    Upload done = std::move(found->second);
    uploads_.erase(found);
    done.text.append(last);
    return done;
}

Transfers::Token Transfers::keep(std::shared_ptr<const BridgeReply> reply, std::uint64_t page) {
    // An answer that became ready after clear() still carries the old page number and is refused
    // here.
    if (page != page_) return 0;
    replies_.emplace(++last_, Piece{std::move(reply), 1});
    return last_;
}

std::optional<Transfers::Piece> Transfers::next(Token token) {
    auto found = replies_.find(token);
    if (found == replies_.end()) return std::nullopt;
    Piece piece = found->second;
    // With three pieces, keep stores index 1; the calls give 1, then 2, and the second erases the
    // entry. The copy taken above keeps the reply alive past that.
    if (++found->second.index >= piece.reply->count()) replies_.erase(found);
    if (piece.index >= piece.reply->count()) return std::nullopt;
    return piece;
}

void Transfers::clear() {
    uploads_.clear();
    replies_.clear();
    ++page_;
}

}  // namespace quelvar::app
