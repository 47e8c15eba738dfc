/*
 * Turns a tagged string into styled runs in three passes. Tokenize cuts the text into literals and
 * tags, MatchTags marks the tags that pair up, and ParseRichText walks the tokens with a stack of
 * styles, adding unmatched tags as plain text. Tokens only view the caller's string, while the
 * finished runs own copies. StripRichText goes through the same parse, so its text agrees with
 * what the runs show.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/core/charconv.h"

namespace platform {

namespace {

struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};
// The names rich text understands. The game's panels are dark, so every name but black is a
// light tone of its colour that keeps a contrast of 4.5:1 or more against them (the text the
// screens colour: prices out of reach, completed goals, the last seconds of a clock); black is for
// light backgrounds.
constexpr std::array<NamedColor, 23> kNamed = {{
    {"aqua", 0x00ffff},      {"black", 0x000000},   {"blue", 0x7fb2ff},    {"brown", 0xd9925a},  {"cyan", 0x00ffff},
    {"darkblue", 0x8aa6ff},  {"fuchsia", 0xff66ff}, {"green", 0x5ee07a},   {"grey", 0xa0a0a0},   {"gray", 0xa0a0a0},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff66ff}, {"maroon", 0xff8080}, {"navy", 0x9db4ff},
    {"olive", 0xc8c850},     {"orange", 0xffa500},  {"purple", 0xd08cff},  {"red", 0xff6b6b},    {"silver", 0xc0c0c0},
    {"teal", 0x40d0c8},      {"white", 0xffffff},   {"yellow", 0xffff00},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of UTF-8 text can be.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class Kind { Color, Bold, Italic, Size };

// The text view keeps the tag exactly as written, so that a tag left unmatched can be shown
// unchanged.
struct Token {
  enum Type { Literal, Open, Close } type;
  std::string_view text;  // the literal, or the tag as written
  Kind kind = Kind::Color;
  Color color;
  float size = 0;
  bool matched = false;
};

// Reads the inside of "<...>"; false when it is no tag we know.
bool ReadTag(std::string_view inside, Token& t) {
  // May leave the token half filled when it returns false; Tokenize then drops it and the tag
  // stays in the surrounding literal.
  bool closing = !inside.empty() && inside.front() == '/';
  if (closing) inside.remove_prefix(1);
  std::string_view name = inside, value;
  bool hasValue = false;
  if (auto eq = inside.find('='); eq != std::string_view::npos) {
    name = inside.substr(0, eq);
    value = inside.substr(eq + 1);
    hasValue = true;
    // Quotes come off only as a pair; a single one stays in the value and makes it fail to parse.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  }
  std::string n = Lower(name);
  if (n == "color") t.kind = Kind::Color;
  else if (n == "b") t.kind = Kind::Bold;
  else if (n == "i") t.kind = Kind::Italic;
  else if (n == "size") t.kind = Kind::Size;
  else return false;
  if (closing) {
    t.type = Token::Close;
    return !hasValue;
  }
  t.type = Token::Open;
  if (t.kind == Kind::Color) {
    auto c = hasValue ? ParseColor(value) : std::nullopt;
    if (!c) return false;
    t.color = *c;
  } else if (t.kind == Kind::Size) {
    if (!hasValue || value.empty()) return false;
    float v = 0;
    auto [end, ec] = platform::FromChars(value.data(), value.data() + value.size(), v);
    // The number must use up the whole value, so "12px" is refused; !(v > 0) turns away NaN as
    // well as zero and negatives.
    if (ec != std::errc() || end != value.data() + value.size() || !(v > 0)) return false;
    t.size = v;
  } else if (hasValue) {
    return false;
  }
  return true;
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0, literalStart = 0;
  // literalStart marks the first character not yet put in a token. An unknown tag does not flush,
  // so it stays inside one literal with the text around it.
  auto flush = [&](size_t end) {
    if (end > literalStart) out.push_back({Token::Literal, s.substr(literalStart, end - literalStart)});
  };
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    size_t close = s.find('>', i + 1);
    size_t nextOpen = s.find('<', i + 1);
    // In "a < b <i>x</i>" the first '<' meets another '<' before any '>', so it is text and the
    // scan goes on to find <i>.
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
      ++i;  // a lone '<' is text
      continue;
    }
    Token t{Token::Literal, s.substr(i, close - i + 1)};
    if (Lower(s.substr(i + 1, close - i - 1)) == "br") {  // a line break, a tag of its own
      flush(i);
      out.push_back({Token::Literal, "\n"});
      literalStart = close + 1;
    } else if (ReadTag(s.substr(i + 1, close - i - 1), t)) {
      flush(i);
      out.push_back(t);
      literalStart = close + 1;
    }
    i = close + 1;
  }
  flush(s.size());
  return out;
}

// Pairs tags with a stack of open ones, so matched pairs are always properly nested. In
// "<b><i>x</b></i>" the </b> finds <i> on top and stays unmatched, then </i> closes <i>; the
// result is a plain "<b>" followed by an italic "x</b>".
void MatchTags(std::vector<Token>& tokens) {
  std::vector<size_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (t.type == Token::Open) {
      open.push_back(i);
    } else if (t.type == Token::Close && !open.empty() && tokens[open.back()].kind == t.kind) {
      t.matched = tokens[open.back()].matched = true;
      open.pop_back();
    }
  }
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run of the program.
std::vector<std::string_view> RichTextColorNames() {
  std::vector<std::string_view> names;
  for (auto& c : kNamed) names.push_back(c.name);
  return names;
}

std::optional<Color> ParseColor(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value.front() != '#') {
    std::string n = Lower(value);
    for (auto& c : kNamed)
      if (c.name == n)
        return Color{((c.rgb >> 16) & 0xff) / 255.0f, ((c.rgb >> 8) & 0xff) / 255.0f, (c.rgb & 0xff) / 255.0f, 1};
    return std::nullopt;
  }
  std::string_view hex = value.substr(1);
  for (char ch : hex)
    if (HexDigit(ch) < 0) return std::nullopt;
  // Alpha starts at 1, so the forms without alpha digits come out opaque.
  float v[4] = {1, 1, 1, 1};
  if (hex.size() == 3 || hex.size() == 4) {
    // Times 17 doubles the digit: 'f' gives 255 and '8' gives 136, the same as "88".
    for (size_t k = 0; k < hex.size(); ++k) v[k] = HexDigit(hex[k]) * 17 / 255.0f;
  } else if (hex.size() == 6 || hex.size() == 8) {
    for (size_t k = 0; k < hex.size() / 2; ++k) v[k] = (HexDigit(hex[2 * k]) * 16 + HexDigit(hex[2 * k + 1])) / 255.0f;
  } else {
    return std::nullopt;
  }
  return Color{v[0], v[1], v[2], v[3]};
}

std::vector<TextRun> ParseRichText(std::string_view text, Color base, float baseSize) {
  std::vector<Token> tokens = Tokenize(text);
  MatchTags(tokens);
  std::vector<TextRun> runs;
  // The bottom entry is the base style. It is never popped, since a matched closing tag has a
  // matched opening tag that pushed an entry before it.
  std::vector<TextRun> styles{TextRun{{}, base, false, false, baseSize}};
  auto add = [&](std::string_view s) {
    if (s.empty()) return;
    const TextRun& st = styles.back();
    // Joining equal styles makes "a<b></b>b" one run, "ab", and rejoins text with the unmatched
    // tags beside it.
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.color == st.color && last.bold == st.bold && last.italic == st.italic && last.size == st.size) {
        last.text += s;
        return;
      }
    }
    runs.push_back(TextRun{std::string(s), st.color, st.bold, st.italic, st.size});
  };
  for (const Token& t : tokens) {
    if (t.type == Token::Literal || !t.matched) {
      add(t.text);
    } else if (t.type == Token::Open) {
      // Starts from a copy of the enclosing style, so nested tags add to each other and the pop
      // restores what was there before.
      TextRun st = styles.back();
      switch (t.kind) {
        case Kind::Color: st.color = t.color; break;
        case Kind::Bold: st.bold = true; break;
        case Kind::Italic: st.italic = true; break;
        case Kind::Size: st.size = t.size; break;
      }
      styles.push_back(st);
    } else {
      styles.pop_back();
    }
  }
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (auto& r : ParseRichText(text, Color{})) out += r.text;
  return out;
}

}  // namespace platform
