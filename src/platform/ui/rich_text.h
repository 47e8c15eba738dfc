#pragma once
// Rich text: runs of text with their colours and styles from tags in a string.
//
// Tags: <color=NAME>, <color=#RRGGBB>, <color=#RRGGBBAA> (also #RGB and #RGBA, and the value in
// double quotes), <b>, <i>, <size=N>, each closed by </color>, </b>, </i>, </size>, and <br>, a
// line break. Tags nest; a closing tag closes the innermost open tag of its kind only when that is
// the innermost tag of all.
// Anything else that looks like a tag (unknown names, bad values, a tag never closed, a closing tag
// with nothing to close) is shown as the text it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 0;  // 0: the text's own size
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Runs in order, adjacent runs of the same style merged; empty runs are left out.
std::vector<TextRun> ParseRichText(std::string_view text, Color base, float baseSize = 0);
// The text with its tags taken out (the characters the runs hold).
std::string StripRichText(std::string_view text);
// A colour by name ("red", "green", ... as rich text knows them) or "#RRGGBB[AA]" / "#RGB[A]".
std::optional<Color> ParseColor(std::string_view value);
// Every colour name rich text knows.
std::vector<std::string_view> RichTextColorNames();

}  // namespace platform
