/*
 * Assembles the program's description and checks it before anything is built from it. Asset
 * problems fail the whole call, whereas unusable icons are merely left out. The asset table and
 * the icon bytes are held as spans, so the generated data must outlive the context.
 */
#include "ui/context.hpp"

#include <algorithm>
#include <array>

#include "desktop/version.hpp"

namespace quelvar::ui {
namespace {

bool is_png(std::span<const unsigned char> bytes) {
    static constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Needs at least one byte beyond the signature, which also keeps std::equal within the data.
    return bytes.size() > signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

Result<AppContext> generated_context(AssetTable assets, IconTable icons) {
    AppContext ctx;
    ctx.product_name = std::string(kProductName);
    ctx.version = std::string(desktop::kVersion);
    ctx.identifier = std::string(kApplicationId);
    ctx.windows.push_back(WindowConfig{"main", "index.html", "Quelvar", 800, 600});
    ctx.assets = assets;

    for (const EmbeddedAsset& a : assets) {
        // lookup_asset searches with keys that begin with a slash, so an entry without one could
        // not be reached.
        if (a.path.empty() || a.path.front() != '/') {
            return fail("embedded asset path does not begin with /: " + std::string(a.path));
        }
    }
    for (const WindowConfig& w : ctx.windows) {
        // "index.html" is looked for as "/index.html", the key that lookup_asset also falls back
        // to.
        const std::string key = "/" + w.page;
        const bool present = std::any_of(assets.begin(), assets.end(), [&](const EmbeddedAsset& a) { return a.path == key; });
        if (!present) return fail("embedded assets lack the page " + key);
    }
    // An unreadable icon only costs the window its icon.
    for (const IconImage& icon : icons) {
        if (icon.size > 0 && is_png(icon.png)) ctx.icons.push_back(icon);
    }
    // Smallest first: a windowing system that must drop some keeps the small ones.
    std::stable_sort(ctx.icons.begin(), ctx.icons.end(),
                     [](const IconImage& a, const IconImage& b) { return a.size < b.size; });
    return ctx;
}

}  // namespace quelvar::ui
