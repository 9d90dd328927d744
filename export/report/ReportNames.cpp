#include "ReportNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace tolvane {

namespace {

// Longest name most Linux file systems hold, in bytes.
constexpr std::size_t LongestName = 255;

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Characters a name may not hold because the user cannot see them or they
// change how the text around them reads: the control characters (Unicode
// category Cc), the format characters (Cf: zero-width spaces and joiners,
// direction marks and overrides, the byte order mark, tags), the line and
// paragraph separators (Zl, Zp), and the other code points Unicode marks as
// ignorable in display (variation selectors, fillers, the combining grapheme
// joiner, unassigned ones kept for future format characters). Sorted, so a
// binary search finds a character's range.
constexpr std::array<CodeRange, 27> Invisible{{
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
}};

bool IsInvisible(char32_t c)
{
    const auto after =
        std::upper_bound(Invisible.begin(), Invisible.end(), c,
                         [](char32_t value, const CodeRange& range) { return value < range.first; });
    return after != Invisible.begin() && c <= std::prev(after)->last;
}

// How many bytes a UTF-8 sequence starting with lead takes; 0 for a byte
// that starts none.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The code points of UTF-8 text; none when it is not well-formed UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<std::u32string> DecodeUtf8(std::string_view text)
{
    std::u32string decoded;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = SequenceLength(lead);
        if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        decoded += c;
        at += static_cast<std::size_t>(length);
    }
    return decoded;
}

std::string CodePointName(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

}   // namespace

std::optional<std::string> NameProblem(std::string_view name)
{
    if (name.empty()) return "The name is empty.";
    // Both separators: a name typed as a Windows path must not become a file
    // whose name holds backslashes either.
    if (name.find_first_of("/\\") != std::string_view::npos)
        return "A name may not hold a directory separator (/ or \\): type a name, not a path.";
    if (name == "." || name == "..") return "\".\" and \"..\" name directories that exist already.";
    if (name.find('\0') != std::string_view::npos) return "A name may not hold a NUL character.";
    const auto characters = DecodeUtf8(name);
    if (!characters) return "The name is not valid UTF-8 text.";
    // What the user cannot see in a list of files could not be told apart from
    // a name without it, or would show the name in another order than it is.
    if (const auto hidden = std::find_if(characters->begin(), characters->end(), IsInvisible);
        hidden != characters->end())
        return "A name may not hold a control character or an invisible formatting character (a tab, a line "
               "end, a zero-width space, a direction mark or the like; this one is "
            + CodePointName(*hidden) + ").";
    if (name.size() > LongestName)
        return "The name is longer than the file system allows (" + std::to_string(LongestName) + " bytes).";
    return std::nullopt;
}

std::string ReportFileName(std::string_view typed)
{
    std::string name(typed);
    if (!name.ends_with(".txt")) name += ".txt";
    return name;
}

}   // namespace tolvane
