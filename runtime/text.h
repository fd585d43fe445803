// Pure functions on texts, lines and words.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

using Strings = std::vector<std::string>;

constexpr std::string_view BLANKS = " \t";
constexpr std::string_view WHITE_SPACE = " \t\n\r\v\f";
constexpr std::string_view DIGITS = "0123456789";
constexpr std::string_view HEX_DIGITS = "0123456789abcdefABCDEF";

bool starts_with(std::string_view text, std::string_view prefix);
bool ends_with(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view part);
bool has_item(const Strings& items, std::string_view item);

/// Whether `word` is one of the white-space-separated words of `list`.
bool is_in_list(std::string_view word, std::string_view list);

/// Whether `word` occurs with no letter, digit or "_" directly before or behind it.
bool contains_word(std::string_view text, std::string_view word);

/// Whether the text is not empty and holds nothing but `characters`.
bool consists_of(std::string_view text, std::string_view characters);

/// Whether the text is not empty and holds nothing but ASCII letters, digits and `further`.
bool is_alphanumeric(std::string_view text, std::string_view further = {});

/// Whether the text holds a control character: a byte below the blank, tab and line end
/// included, or DEL. In a value meant for one line, such a byte ends the line or forges another.
bool has_control_characters(std::string_view text);

/// The text with each byte that is not part of well-formed UTF-8 turned into U+FFFD, which every
/// reader of UTF-8, a JSON parser among them, takes.
std::string with_valid_utf8(std::string_view text);

/// The text with each control character, each C1 control and each byte that is not part of
/// well-formed UTF-8 turned into "?", so that text from outside can stand on a terminal without
/// moving its cursor or forging a row: a console that reads Latin-1 takes a stray byte 0x9b for
/// the start of an escape sequence.
std::string printable(std::string_view text);

std::string_view trim(std::string_view text, std::string_view characters = WHITE_SPACE);
std::string_view trim_start(std::string_view text, std::string_view characters = WHITE_SPACE);
std::string_view trim_end(std::string_view text, std::string_view characters = WHITE_SPACE);

/// The text in front of the first `separator`; all of it when there is none.
std::string_view before(std::string_view text, std::string_view separator);

/// The text behind the first `separator`; empty when there is none.
std::string_view after(std::string_view text, std::string_view separator);

/// Cuts the first line off `rest` and returns it without its line end.
std::string_view take_line(std::string_view& rest);

/// Cuts the first white-space-separated word off `rest` and returns it; empty when none is left.
std::string_view take_word(std::string_view& rest);

/// The word at `position`, counted from 1; empty when the text has fewer words.
std::string_view nth_word(std::string_view text, std::size_t position);

/// Empty when the text has no word.
std::string_view last_word(std::string_view text);

/// The pieces between the separators, empty ones included.
Strings split(std::string_view text, char separator);

/// The lines without their line ends. A last line without one counts; an empty text has no lines.
Strings split_lines(std::string_view text);

/// The non-empty pieces between runs of `separators`.
Strings split_words(std::string_view text, std::string_view separators = WHITE_SPACE);

std::string concat(std::initializer_list<std::string_view> pieces);
std::string join(const Strings& items, std::string_view separator);

/// Each item followed by a line end.
std::string join_lines(const Strings& lines);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// The text with "_" for every byte but ASCII letters, digits and `further`.
std::string with_underscores(std::string_view text, std::string_view further = {});

/// As `printf`.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

void append(Strings& items, const Strings& more);
Strings last_items(Strings items, std::size_t count);

/// In byte order.
Strings sorted(Strings items);
Strings sorted_unique(Strings items);

/// By the decimal number that each item begins with (0 without one), and then in byte order.
Strings sorted_numerically(Strings items);

/// The value of a text that is a whole decimal number, with an optional sign, and nothing else.
std::optional<std::int64_t> parse_integer(std::string_view text);

/// The value of a text that is a finite decimal number and nothing else.
std::optional<double> parse_number(std::string_view text);

std::string decimal(std::int64_t number);

}  // namespace qm
