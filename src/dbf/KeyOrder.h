#pragma once
// The order of index keys, the same on every system and in every locale: Windows-1250
// text in Czech dictionary order. Letters follow the Czech alphabet, with Č, Ř, Š, Ž
// letters of their own after C, R, S, Z and CH one letter after H. Other accented
// letters (Á, Ď, É, Ě, Í, Ň, Ó, Ť, Ú, Ů, Ý and the other languages' letters of the code
// page) sort with their base letter, and only where two keys are otherwise equal does
// the unaccented one come first. Letter case never counts. Blanks and control bytes come
// before punctuation and symbols, these before digits, digits before letters.
//
// Index order, a unique index's duplicates and key search all use this one comparison.
#include <string>
#include <string_view>

namespace vkm::dbf::keyorder {

// The byte's capital where it is a small letter with a capital in Windows-1250.
unsigned char FoldCase(unsigned char c);

// Bytes whose plain byte-wise order is the order of the texts; equal exactly when the
// texts compare equal.
std::string SortKey(std::string_view text);

// Negative, zero or positive as `a` comes before, equals or comes after `b`.
int Compare(std::string_view a, std::string_view b);
bool Equal(std::string_view a, std::string_view b);

// `text` begins with `prefix` letter by letter: case aside, accents counted, and CH one
// letter (so "C" does not begin "Chrudim").
bool StartsWith(std::string_view text, std::string_view prefix);

}  // namespace vkm::dbf::keyorder
