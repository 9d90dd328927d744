#pragma once
// The values of a pattern file's text: the scanner that hands them out one at
// a time with their place in the file, and the readers of a value as a number
// and of a header value as a count. Nothing here makes a message.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvane::patterns {

struct Token {
    std::string_view Text;
    std::int64_t Number = 0;   // 1-based among the file's values
    std::int64_t Line = 0;
};

inline bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Hands out the values of the text one at a time. Separators in a row (two
// commas, blank lines) are one separator: empty fields are not values.
class ValueScanner {
public:
    explicit ValueScanner(std::string_view text) : text_(text)
    {
        // Editors on Windows may start a UTF-8 file with a byte order mark.
        constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
        if (text_.starts_with(ByteOrderMark)) position_ = ByteOrderMark.size();
    }

    std::optional<Token> Next()
    {
        SkipSeparators();
        if (position_ == text_.size()) return std::nullopt;
        const std::size_t start = position_;
        while (position_ < text_.size() && !IsSeparator(text_[position_])) ++position_;
        return Token{text_.substr(start, position_ - start), ++valuesRead_, line_};
    }

    std::int64_t ValuesRead() const { return valuesRead_; }

    // An upper bound on the values still to come, for reserving storage: each
    // value takes at least one character and a separator.
    std::size_t MaxValuesLeft() const { return (text_.size() - position_) / 2 + 1; }

private:
    // Lines end with LF, CR LF or a lone CR.
    void SkipSeparators()
    {
        for (; position_ < text_.size() && IsSeparator(text_[position_]); ++position_) {
            const char c = text_[position_];
            const bool crBeforeLf = c == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n';
            if (c == '\n' || (c == '\r' && !crBeforeLf)) ++line_;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::int64_t line_ = 1;
    std::int64_t valuesRead_ = 0;
};

enum class NumberStatus { Ok, NotANumber, TooLarge };

struct ParsedNumber {
    NumberStatus Status = NumberStatus::NotANumber;
    double Value = 0;
};

// The number a piece of text stands for: NotANumber unless it has decimal
// form, TooLarge beyond the largest double; a value below the smallest one is
// stored as the nearest double, zero.
ParsedNumber ParseNumber(std::string_view text);

// [sign] digits [. digits] [(E|e) [sign] digits], with a digit on at least one
// side of the point.
bool HasDecimalForm(std::string_view text);

enum class CountStatus { Ok, NotWhole, OutOfRange };

struct ParsedCount {
    CountStatus Status = CountStatus::NotWhole;
    std::int32_t Value = 0;
};

// A count is judged on its text, not on the nearest double: its exact decimal
// value must be a whole number from 0 to MaxSize. text has decimal form.
ParsedCount ParseCount(std::string_view text);

}   // namespace tolvane::patterns
