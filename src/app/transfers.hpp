#pragma once
// Calls and answers that cross between the page and the shell in several
// messages, held between those messages. Each upload and each answer in
// pieces has a token of its own, never given twice in the life of the
// process, so that pieces of one call never land in another. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/bridge_reply.hpp"
#include "app/router.hpp"

namespace quelvar::app {

class Transfers {
public:
    using Token = std::uint64_t;  // 0 stands for none

    // Adds a piece of an upload's argument text, or the base64 text of a run
    // of bytes of one of its members that come as bytes; `upload` 0 starts a
    // new upload. `whole`, when the page says it, is how long the text or the
    // member will be: room for all of it is made at once, so that no piece
    // moves what came before it. Gives the upload's token, or 0 when `upload`
    // names no upload in progress.
    Token add_text(Token upload, std::string_view piece, std::size_t whole = 0);
    Token add_bytes(Token upload, std::string_view member, std::string base64, std::size_t whole = 0);

    struct Upload {
        std::string text;
        ByteMembers bytes;
    };
    // Ends an upload and gives its arguments, `last` added to its text; none
    // when `upload` names no upload in progress.
    std::optional<Upload> finish(Token upload, std::string_view last);

    // Which page sends and fetches: another one after every clear().
    std::uint64_t page() const { return page_; }

    // Keeps an answer in pieces whose first piece `page` has been given; the
    // token under which it fetches the others, or 0 when that page is gone
    // and nobody will.
    Token keep(std::shared_ptr<const BridgeReply> reply, std::uint64_t page);

    struct Piece {
        std::shared_ptr<const BridgeReply> reply;
        std::size_t index;
    };
    // The next piece of a kept answer, which is let go with its last piece;
    // none when `token` names no answer still being fetched.
    std::optional<Piece> next(Token token);

    // Drops every upload and answer: the page that sent or fetched them is gone.
    void clear();

private:
    Token upload_for(Token upload);

    Token last_ = 0;
    std::uint64_t page_ = 0;
    std::unordered_map<Token, Upload> uploads_;
    std::unordered_map<Token, Piece> replies_;  // each with the index of its next piece
};

}  // namespace quelvar::app
