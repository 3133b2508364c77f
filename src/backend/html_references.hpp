#pragma once
// HTML's character references as HTML reads them in text: by number (&#39;
// &#x27;, the semicolon optional) and by any of the standard's names, in
// their exact case (&amp; and &AMP; but not &Amp;), the old ones also
// without their semicolon (&ntilde followed by a letter still reads ñ).
#include <cstddef>
#include <string>
#include <string_view>

namespace quelvar::backend {

struct HtmlReference {
    const char* name;  // without '&' and ';'
    char32_t first, second;  // second: 0 for none
    bool bare;
};
extern const HtmlReference kHtmlReferences[];
extern const std::size_t kHtmlReferenceCount;

// The reference at text[i], before `end`: its length with the characters it
// stands for appended to `out`, or 0 when none begins there.
std::size_t html_reference_at(std::string_view text, std::size_t i, std::size_t end, std::string& out);

}  // namespace quelvar::backend
