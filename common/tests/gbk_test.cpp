/*
 * Checks conversion among GBK, UTF-8 and UTF-16, and the ASCII case and cutting helpers that must
 * respect two-byte GBK characters. Tables give exact results for valid and malformed input, while
 * sweeps move sequences across the multi-byte ASCII steps, where a fixed position could hide an
 * alignment error. Plain decoding turns bad input into U+FFFD and plain encoding turns a character
 * without a GBK code into a question mark; the checked forms return an empty optional instead. The
 * tests share no state and need no order.
 */
#include "common/gbk.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace {

TEST(Gbk, ValidTextBothWays) {
  struct Case { const char* name; std::string gbk; std::string utf8; };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii with control bytes", std::string("a\0b\r\n~", 6), std::string("a\0b\r\n~", 6)},
      {"two-byte Chinese", "\xD6\xD0\xCE\xC4", "中文"},
      {"message text", "\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xB3\xF6\xB4\xED", "安装文件出错"},
      {"full-width space", "\xA1\xA1", "\xE3\x80\x80"},
      {"trail byte below 0x80", "\x81\x40", "丂"},
      {"euro at 0x80", "\x80", "€"},
      {"mixed", "[10014]\xB0\xB2", "[10014]安"},
  };
  for (const auto& c : cases) {
    // These rows lose nothing in conversion, so they are checked in both directions and again
    // through UTF-16. The direct route from GBK to UTF-8 must agree with the route in two steps.
    EXPECT_EQ(kv::gbk::ToUtf8(c.gbk), c.utf8) << c.name;
    EXPECT_EQ(kv::gbk::FromUtf8(c.utf8), c.gbk) << c.name;
    EXPECT_EQ(kv::gbk::FromUtf16(kv::gbk::ToUtf16(c.gbk)), c.gbk) << c.name;
    EXPECT_EQ(kv::Utf16ToUtf8(kv::gbk::ToUtf16(c.gbk)), c.utf8) << c.name;
  }
}

TEST(Gbk, InvalidBytesBecomeReplacementCharacters) {
  struct Case { const char* name; std::string gbk; std::u16string utf16; };
  // Some literals are split because a hex escape takes all hex digits that follow: "\xD61" would
  // be one escape, not the byte 0xD6 and a '1'.
  const Case cases[] = {
      {"lead byte at the end", "a\xD6", u"a\uFFFD"},
      {"lead byte before a digit keeps the digit", "\xD6" "1", u"\uFFFD1"},
      {"a letter is a trail byte", "\xD6" "A", u"\u8AE5"},
      {"lead byte before 0x7F", "\xD6\x7F", u"\uFFFD\x7F"},
      {"0xFF alone", "\xFF", u"\uFFFD"},
      {"0xFF as trail", "\xD6\xFF" "b", u"\uFFFD\uFFFDb"},
      {"unassigned pair is one character", "\xA2\xA0" "c", u"\uFFFDc"},
  };
  // A lead byte followed by a byte outside the trail range is replaced alone, so D6 31 gives
  // U+FFFD and '1'. A pair within the range but without a character is consumed whole, so A2 A0 63
  // gives one U+FFFD and 'c'.
  for (const auto& c : cases) EXPECT_EQ(kv::gbk::ToUtf16(c.gbk), c.utf16) << c.name;
}

// ASCII runs are widened eight bytes at a time: every other byte must decode the same
// wherever it falls against those words, and a run may end at any byte (digits follow, as
// no digit is a trail byte).
TEST(Gbk, DecodesTheSameWhereverPlainRunsEnd) {
  struct Case { const char* name; std::string gbk; std::u16string utf16; bool valid; };
  const Case cases[] = {
      {"pair", "\xD6\xD0", u"\u4E2D", true},
      {"pair with a letter trail", "\xD6" "A", u"\u8AE5", true},
      {"euro", "\x80", u"\u20AC", true},
      {"lead byte at the end", "\xD6", u"\uFFFD", false},
      {"lead byte before a digit", "\xD6" "1", u"\uFFFD" "1", false},
      {"lead byte before 0x7F", "\xD6\x7F", u"\uFFFD\x7F", false},
      {"0xFF", "\xFF", u"\uFFFD", false},
      {"unassigned pair", "\xA2\xA0", u"\uFFFD", false},
      {"NUL", std::string(1, '\0'), std::u16string(1, u'\0'), true},
  };
  for (const auto& c : cases) {
    // Up to 17 letters in front put the sequence at each offset of an eight-byte word, and beyond
    // two full words. The digits behind it cover the end of the input, a short tail and a tail
    // longer than one word.
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after : {size_t(0), size_t(1), size_t(9)}) {
        const std::string gbk = std::string(before, 'a') + c.gbk + std::string(after, '0');
        const std::u16string utf16 = std::u16string(before, u'a') + c.utf16 + std::u16string(after, u'0');
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(before) + " before, " + std::to_string(after) + " after");
        EXPECT_EQ(kv::gbk::ToUtf16(gbk), utf16);
        // The route through UTF-8 must reach the same text even for invalid rows, because U+FFFD
        // has a valid UTF-8 encoding of its own.
        EXPECT_EQ(kv::Utf8ToUtf16(kv::gbk::ToUtf8(gbk)), utf16);
        const auto checked = kv::gbk::ToUtf16Checked(gbk);
        EXPECT_EQ(checked.has_value(), c.valid);
        if (checked) {
          EXPECT_EQ(*checked, utf16);
        }
      }
    }
  }
}

TEST(Gbk, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The emoji takes two units in UTF-16 but is one character, so it gives one question mark, not
  // two.
  EXPECT_EQ(kv::gbk::FromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b");          // emoji
  EXPECT_EQ(kv::gbk::FromUtf8("\xE0\xB8\x81"), "?");                    // Thai
  EXPECT_EQ(kv::gbk::FromUtf16(std::u16string(u"x\xD800y")), "x?y");    // lone surrogate
  EXPECT_EQ(kv::gbk::FromUtf8("\xC3"), "?");                            // truncated UTF-8
}

// Both neighbours of the range are excluded: 0x80 is a whole character by itself, the euro sign,
// and 0xFF starts no pair.
TEST(Gbk, LeadByteRange) {
  EXPECT_FALSE(kv::gbk::IsLeadByte(0x80));
  EXPECT_TRUE(kv::gbk::IsLeadByte(0x81));
  EXPECT_TRUE(kv::gbk::IsLeadByte(0xFE));
  EXPECT_FALSE(kv::gbk::IsLeadByte(0xFF));
}

// XML is read from GBK bytes where they lie, which holds only while no byte below 0x80 is
// ever decoded as anything but itself: every byte pair, and 0x80 alone, gives a character
// of 0x80 or above (or U+FFFD), and the buffer form writes what the string form gives.
TEST(Gbk, NoSequenceDecodesToAsciiAndBothFormsAgree) {
  // A space follows each sequence as a separator. It lies below the trail range, so a decoder that
  // swallows it or loses step changes the count of spaces below.
  std::string all = "\x80 \xFF ";
  // Trail byte 0x7F is left out because it is not part of a pair: it would decode as itself, a
  // value below 0x80, and fail the check.
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F) all += {char(lead), char(trail), ' '};
  const std::u16string text = kv::gbk::ToUtf16(all);
  size_t spaces = 0;
  for (char16_t c : text) {
    if (c == u' ') ++spaces;
    else EXPECT_GE(c, 0x80) << std::hex << int(c);
  }
  // The first four bytes hold two spaces, and each pair adds three bytes with one space. With 126
  // lead bytes and 190 trail bytes there are 23940 pairs, so 23942 spaces are expected.
  EXPECT_EQ(spaces, 2 + (all.size() - 4) / 3);
  // The buffer form writes into room the caller provides. No input byte gives more than one unit,
  // so one unit per byte is enough, and the returned value bounds the string built from the
  // buffer.
  std::u16string room(all.size(), u'\0');
  EXPECT_EQ(std::u16string(room.data(), kv::gbk::ToUtf16(all, room.data())), text);
  // Mixes valid characters of two and four bytes with a lead byte cut off by '<' and a byte that
  // UTF-8 does not use. The four-byte character gives two units, so the input size still bounds
  // the output.
  const std::string utf8 = "a\xC3\xA9\xF0\x9F\x98\x80\xC3<\xFF";
  room.assign(utf8.size(), u'\0');
  EXPECT_EQ(std::u16string(room.data(), kv::Utf8ToUtf16(utf8, room.data())), kv::Utf8ToUtf16(utf8));
}

TEST(Gbk, LargeInputRoundTrips) {
  std::string gbk;
  // Each round adds three bytes, 300000 in all, and becomes four bytes of UTF-8, so the converted
  // text outgrows its input. Letters and two-byte characters alternate, which keeps each ASCII run
  // one byte long.
  for (int i = 0; i < 100000; ++i) gbk += "\xD6\xD0x";
  EXPECT_EQ(kv::gbk::FromUtf8(kv::gbk::ToUtf8(gbk)), gbk);
}

TEST(Utf, MalformedUtf8) {
  struct Case { const char* name; std::string utf8; std::u16string utf16; };
  const Case cases[] = {
      {"empty", "", u""},
      {"supplementary character", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at the end", "\xE4\xB8", u"\uFFFD\uFFFD"},
      {"0xFE byte", "\xFE", u"\uFFFD"},
  };
  // In the malformed rows each rejected byte gives its own U+FFFD: the truncated E4 B8 gives two
  // and the encoded surrogate ED A0 80 gives three. A decoder that replaces a truncated prefix
  // once would fail here.
  for (const auto& c : cases) EXPECT_EQ(kv::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf, Utf16ToUtf8) {
  struct Case { const char* name; std::u16string utf16; std::string utf8; };
  const Case cases[] = {
      {"ascii and Chinese", u"A中", "A中"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high surrogate at the end", std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},
      {"lone low surrogate", std::u16string(1, char16_t(0xDE00)) + u"z", "\xEF\xBF\xBDz"},
      {"U+FFFF", std::u16string(1, char16_t(0xFFFF)), "\xEF\xBF\xBF"},
  };
  // A surrogate without its partner becomes U+FFFD, the bytes EF BF BD, and the 'z' after it
  // survives. U+FFFF is no surrogate and keeps its own encoding, EF BF BF.
  for (const auto& c : cases) EXPECT_EQ(kv::Utf16ToUtf8(c.utf16), c.utf8) << c.name;
}

// Every unit kind at every offset of the four-unit ASCII steps, and random mixes, give the
// bytes of a plain unit-by-unit encoder.
TEST(Utf, Utf16ToUtf8MatchesAUnitByUnitEncoder) {
  auto reference = [](std::u16string_view s) {
    std::string out;
    // The limits 0x80, 0x800 and 0x10000 are the first values that need two, three and four bytes.
    // U+4E2D takes the three-byte branch: E0 | 4 = E4, 80 | 38 = B8, 80 | 2D = AD.
    auto put = [&out](char32_t c) {
      if (c < 0x80) {
        out += char(c);
      } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
      } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
      }
    };
    for (size_t i = 0; i < s.size(); ++i) {
      char32_t u = s[i];
      // The length is tested before the next unit is read, so a high surrogate at the end counts
      // as lone. For D83D DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the
      // increment inside it skips the low half.
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        put(0x10000 + ((u - 0xD800) << 10) + (char32_t(s[++i]) - 0xDC00));
      else put(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return out;
  };
  const std::u16string pieces[] = {u"\u00E9", u"\u4E2D", u"\U0001F600", std::u16string(1, char16_t(0xD83D)),
                                   std::u16string(1, char16_t(0xDE00)), u"\u007F", u"\u0080", u"\u07FF",
                                   std::u16string(1, char16_t(0))};
  for (const std::u16string& piece : pieces) {
    // Offsets 0 to 9 of nine letters cover the front, each slot of a four-unit step and the very
    // end, where a lone high surrogate has no unit after it.
    for (size_t at = 0; at <= 9; ++at) {
      std::u16string text = u"abcdefghi";
      text.insert(at, piece);
      EXPECT_EQ(kv::Utf16ToUtf8(text), reference(text)) << at;
    }
  }
  // The fixed seed makes a failure repeatable. The units lie mostly at the edges of the encoded
  // lengths and surrogate ranges, so random neighbours form pairs, reversed halves and lone
  // halves.
  std::mt19937 random(16);
  const char16_t units[] = {u'a', u'Z', u' ', 0x7F, 0x80, 0x7FF, 0x800, 0x4E2D, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF};
  for (int i = 0; i < 5000; ++i) {
    std::u16string text(random() % 40, u'x');
    for (char16_t& u : text) u = units[random() % std::size(units)];
    // Stops at the first mismatch, as one broken step could otherwise report thousands of texts.
    ASSERT_EQ(kv::Utf16ToUtf8(text), reference(text));
  }
}

// A text converted in two pieces, appended to what the string holds, gives the bytes of the
// whole text wherever the cut falls but between the halves of a pair.
TEST(Utf, AppendUtf16AsUtf8InPieces) {
  const std::u16string text = u"a\u00E9\u4E2D\U0001F600b" + std::u16string(1, char16_t(0xDE00)) + u"xyz\u07FF";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    // Cutting a pair would hand each call a lone surrogate and give two U+FFFD in place of one
    // character. Here only cut 4 is skipped; the later 0xDE00 follows a 'b' and is lone in the
    // whole text too.
    const bool inPair = cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF && cut < text.size() &&
                        text[cut] >= 0xDC00 && text[cut] <= 0xDFFF;
    if (inPair) continue;
    std::string out = "head";
    kv::AppendUtf16AsUtf8(out, std::u16string_view(text).substr(0, cut));
    kv::AppendUtf16AsUtf8(out, std::u16string_view(text).substr(cut));
    EXPECT_EQ(out, "head" + kv::Utf16ToUtf8(text)) << cut;
  }
}

// The checked conversions refuse what the plain ones would replace, and pass the rest.
TEST(Gbk, CheckedConversions) {
  struct Case { const char* name; std::string gbk; bool valid; };
  const Case gbkCases[] = {
      {"ascii", "LW100", true},          {"Chinese", "\xD6\xD0\xCE\xC4", true},
      {"euro", "\x80", true},            {"0xFF", "a\xFF", false},
      {"lead at the end", "a\xD6", false}, {"unassigned pair", "\xA2\xA0", false},
  };
  for (const auto& c : gbkCases) {
    auto utf16 = kv::gbk::ToUtf16Checked(c.gbk);
    EXPECT_EQ(utf16.has_value(), c.valid) << c.name;
    if (utf16) {
      // Text that passes the checked decoder must also pass the checked encoder and return to its
      // original bytes, the single-byte euro included.
      EXPECT_EQ(kv::gbk::FromUtf16Checked(*utf16), c.gbk) << c.name;
    }
  }
  EXPECT_FALSE(kv::gbk::FromUtf16Checked(u"a\uAC00b"));      // a Hangul syllable: no GBK code
  EXPECT_FALSE(kv::gbk::FromUtf16Checked(u"\U0001F600"));    // outside the BMP
  EXPECT_FALSE(kv::gbk::FromUtf16Checked(std::u16string(1, char16_t(0xD800))));
  EXPECT_EQ(kv::gbk::FromUtf16Checked(u"中文 1"), std::string("\xD6\xD0\xCE\xC4 1"));
  EXPECT_EQ(kv::gbk::FromUtf16(u"a\uAC00b"), "a?b");
}

// A trail byte can have the value of an ASCII letter, and changing its case would turn the
// character into another one. A lead byte without a valid trail byte protects nothing, so the
// letters after it still change.
TEST(Gbk, UpperAsciiLeavesTwoByteCharactersAlone) {
  EXPECT_EQ(kv::gbk::UpperAscii("dbBit_x1"), "DBBIT_X1");
  // 0xD6 0x78 is one character whose trail byte is an 'x'; 0xD6 before '1' is no pair.
  EXPECT_EQ(kv::gbk::UpperAscii("\xD6x" "a\xD6" "1b"), "\xD6x" "A\xD6" "1B");
  EXPECT_EQ(kv::gbk::UpperAscii("z\xFF"), "Z\xFF");
  EXPECT_EQ(kv::gbk::LowerAscii("DBBit_X1"), "dbbit_x1");
  EXPECT_EQ(kv::gbk::LowerAscii("\xD6X" "A\xD6" "1B"), "\xD6X" "a\xD6" "1b");
}

TEST(Gbk, CutToBytesKeepsTwoByteCharactersWhole) {
  struct Case { const char* name; std::string text; size_t max; std::string kept; };
  const std::string two = kv::gbk::FromUtf8("密码");  // four bytes
  const Case cases[] = {
      {"short enough", "abc", 3, "abc"},
      {"ASCII cut", "abcdef", 4, "abcd"},
      {"a character that fits whole", "a" + two, 3, "a" + two.substr(0, 2)},
      {"a character that would be split", "ab" + two, 3, "ab"},
      {"nothing", two, 1, ""},
  };
  // The limit counts bytes, and a character that crosses it is dropped whole. "ab" with a two-byte
  // character behind it, cut to 3, keeps 2 bytes, so the result can be shorter than the limit.
  for (const Case& c : cases) EXPECT_EQ(kv::gbk::CutToBytes(c.text, c.max), c.kept) << c.name;
}

}  // namespace
