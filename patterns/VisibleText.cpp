#include "VisibleText.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tolvane {
namespace {

// Code points that print as nothing or as a blank: a message quoting them
// would show a value that looks right.
bool IsInvisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x034F || c == 0x061C || c == 0x115F
        || c == 0x1160 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164
        || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8)
        || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// The code point of the well-formed UTF-8 sequence at the start of text and
// its length, or nothing for a byte that does not start one (overlong forms and
// surrogates included).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return std::pair{code, length};
}

std::string HexDigits(std::uint32_t value, int digits)
{
    constexpr std::string_view Hex = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Hex[value & 0xF];
    return text;
}

// Where to cut text to at most maxBytes without splitting a well-formed UTF-8
// character; bytes that are not text may be cut anywhere.
std::size_t CutPoint(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) return text.size();
    // A character cut in two starts at most three bytes before the cut.
    const std::size_t earliest = maxBytes >= 3 ? maxBytes - 3 : 0;
    for (std::size_t start = maxBytes; start > earliest; --start) {
        const auto decoded = DecodeUtf8(text.substr(start - 1));
        if (decoded && start - 1 + decoded->second > maxBytes) return start - 1;
    }
    return maxBytes;
}

}   // namespace

std::string VisibleText(std::string_view text)
{
    std::string visible;
    visible.reserve(text.size());
    while (!text.empty()) {
        const auto decoded = DecodeUtf8(text);
        if (!decoded) {
            visible += "<0x" + HexDigits(static_cast<unsigned char>(text.front()), 2) + ">";
            text.remove_prefix(1);
            continue;
        }
        const auto [code, length] = *decoded;
        if (IsInvisible(code))
            visible += "<U+" + HexDigits(code, code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4) + ">";
        else
            visible += text.substr(0, length);
        text.remove_prefix(length);
    }
    return visible;
}

namespace patterns {

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string ShownText(std::string_view text)
{
    constexpr std::size_t MaxShown = 24;
    const std::size_t shown = CutPoint(text, MaxShown);
    std::string result = VisibleText(text.substr(0, shown));
    if (shown < text.size()) result += "...";
    return Quoted(result);
}

}   // namespace patterns
}   // namespace tolvane
