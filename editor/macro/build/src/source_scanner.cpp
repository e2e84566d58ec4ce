// The macro source scanner.
#include "macrobuild/source_scanner.h"

#include <algorithm>

#include "common/gbk.h"

namespace kv::macro {

namespace {

// One leading blank, the words separated by commas, a comma behind the last.
constexpr std::string_view kKeywordText =
    " #define,#else,#elif,#elseif,#endif,#error,#if,#ifdef,#ifndef,#include,#pragma,#undef,__asm,__based,__cdecl,"
    "__declspec,__except,__fastcall,__finally,__inline,__int16,__int32,__int64,__int8,__leave,__multiple_inheritance,"
    "__pascal,__single_inheritance,__stdcall,__try,__uuidof,__virtual_inheritance,_asm,_cdecl,_fastcall,_pascal,"
    "_stdcall,afx_msg,auto,bool,break,case,catch,char,class,code_seg,const,const_cast,continue,default,defined,delete,"
    "dllexport,dllimport,do,double,dynamic_cast,else,enum,explicit,extern,false,float,for,friend,goto,if,inline,int,"
    "interface,long,main,mutable,naked,namespace,new,off,on,once,operator,pack,pascal,pop,private,protected,public,"
    "push,register,reinterpret_cast,return,short,signed,sizeof,static,static_cast,struct,switch,template,this,thread,"
    "throw,true,try,typedef,typeid,typename,union,unsigned,using,uuid,virtual,void,volatile,while,wmain,xalloc,ADDSUM,"
    "ASCII2DEC,ASCII2FLOAT,ASCII2HEX,BCD2BIN,BIN2BCD,cos,cot,CRC,DEC2ASCII,FLOAT2ASCII,GETBIT,HEX2ASCII,GETCHARS,"
    "HIBYTE,HIWORD,INVBIT,LOBYTE,LOWORD,PUTCHARS,sin,SETBIT,SWAPB,SWAPW,tan,XORSUM,DELAY,LocalBit,LocalWord,RWIWord,";

// The hash sign counts as a word byte so that "#define" reaches the keyword lookup in one piece.
// Bytes above 127 are not word bytes.
bool IsWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#';
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

SourceScanner::SourceScanner() {
  // The substr drops the leading blank, which would otherwise become part of the first keyword.
  // Each pass needs a comma behind its word, so a last word without one would be left out of the
  // list.
  std::string_view rest = kKeywordText.substr(1);
  for (size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
    m_keywords.emplace_back(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
}

// An exact, case-sensitive match over the whole list: "int" is found, "Int" is not.
bool SourceScanner::IsKeyword(std::string_view word) const {
  return std::find(m_keywords.begin(), m_keywords.end(), word) != m_keywords.end();
}

bool SourceScanner::IsNumber(std::string_view word) {
  // A bare "0x" is too short for this branch and then fails the decimal test on its 'x'. An
  // upper-case "0X1F" fails there too.
  if (word.size() > 2 && word[0] == '0' && word[1] == 'x')
    return std::all_of(word.begin() + 2, word.end(), [](char c) {
      return IsDigit(uint8_t(c)) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
  if (word.empty() || !IsDigit(uint8_t(word[0]))) return false;
  return std::all_of(word.begin() + 1, word.end(), [](char c) {
    // ParseLine ends a word at a dot or sign, so "1.5" arrives here as "1" and "5", while "1e5"
    // arrives whole.
    return IsDigit(uint8_t(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
  });
}

// line -> { run } ; runs open where the state changes and at the end of every word.
LineState SourceScanner::ParseLine(LineState state, std::string_view text, std::vector<ColourRun>* runs) const {
  // The returned state carries open literals and comments into the next call, and an empty line
  // passes it on unchanged. It still holds kInLineComment after a // comment, so a caller handing
  // it on unaltered gets the next line coloured as comment too.
  if (text.empty()) return state;
  const auto add = [runs](int start, int cls) {
    // Starts never decrease, but equal starts are kept, so the later of two runs at one position
    // is the more specific one. A null runs computes the state alone.
    if (runs != nullptr && (runs->empty() || start >= runs->back().start)) runs->push_back({start, cls});
  };
  const int n = int(text.size());
  const auto at = [&](int k) { return uint8_t(text[size_t(k)]); };
  int wordStart = -1;
  bool newRun = true;
  bool backOne = false;
  bool escaped = false;
  const auto closeWord = [&](int end) {
    if (wordStart < 0) return;
    const std::string_view word = text.substr(size_t(wordStart), size_t(end - wordStart));
    if (IsKeyword(word))
      add(wordStart, kKeyword);
    else if (IsNumber(word))
      add(wordStart, kNumber);
    wordStart = -1;
  };
  // Updates the escape flag of a literal at byte i and tells whether byte i closes it.
  const auto closesLiteral = [&](int i, char quote) {
    // This must see the bytes of a literal in order, since the flag depends on the previous call.
    // In "a\"b" the backslash sets it, the quote behind it leaves it set and does not close, and b
    // clears it. In "\\" the second backslash toggles it off, so the last quote closes.
    if (i > 0) {
      if (at(i - 1) != '\\')
        escaped = at(i) == '\\';
      else if (at(i) == '\\')
        escaped = !escaped;
    }
    return at(i) == uint8_t(quote) && !escaped;
  };
  int i = 0;
  for (;; ++i) {
    if (newRun) {
      const int cls = (state & (kInLineComment | kInBlockComment)) != 0 ? kComment
                      : (state & kInString) != 0                        ? kString
                                                                        : kText;
      // This runs before the end test, so a change on the last byte still gets its run, which may
      // start at n. For "int x" the runs are {0, kText}, {0, kKeyword}, {3, kText}.
      add(backOne ? i - 1 : i, cls);
      newRun = false;
      backOne = false;
    }
    if (i >= n) break;
    const uint8_t c = at(i);
    if (gbk::IsLeadByte(c) && (state & kInLineComment) == 0) {
      if ((state & kInBlockComment) != 0) {
        if (i > 0 && at(i - 1) == '*' && c == '/') state &= ~kInBlockComment;  // never: a lead byte is no slash
        continue;
      }
      if ((state & kInString) != 0) {
        if (closesLiteral(i, '"')) {
          state &= ~kInString;
          newRun = true;
        }
        continue;
      }
      // The whole character is stepped over; it neither opens nor ends a word.
      ++i;
      // A GBK trail byte can have the value of an ASCII letter or backslash, so it must not be
      // examined on its own here.
      if (i >= n) break;
      continue;
    }
    if ((state & kInLineComment) != 0) {
      add(i, kComment);
      break;
    }
    if ((state & kInString) != 0) {
      if (closesLiteral(i, '"')) {
        state &= ~kInString;
        newRun = true;
      }
      continue;
    }
    if ((state & kInCharacter) != 0) {
      if (closesLiteral(i, '\'')) {
        state &= ~kInCharacter;
        newRun = true;
      }
      continue;
    }
    if ((state & kInBlockComment) != 0) {
      if (i > 0 && at(i - 1) == '*' && c == '/') {
        state &= ~kInBlockComment;
        newRun = true;
      }
      continue;
    }
    if (i > 0 && at(i - 1) == '/' && c == '/') {
      // The comment starts at the first slash, one byte back. That slash has already ended any
      // open word.
      add(i - 1, kComment);
      state |= kInLineComment;
      break;
    }
    if (c == '"') {
      add(i, kString);
      state |= kInString;
      escaped = false;
      continue;
    }
    if (c == '\'') {
      add(i, kCharacter);
      state |= kInCharacter;
      escaped = false;
      continue;
    }
    if (i > 0 && at(i - 1) == '/' && c == '*') {
      add(i - 1, kComment);
      state |= kInBlockComment;
      ++i;  // a slash right behind the star does not close the comment
      if (i >= n) break;
      continue;
    }
    if (!IsWordByte(c)) {
      if (wordStart >= 0) {
        closeWord(i);
        newRun = true;
        // The blank or sign at i starts the new run, but the run is only added on the next pass,
        // when i is one further.
        backOne = true;
      }
      continue;
    }
    if (wordStart < 0) wordStart = i;
  }
  // A word that touches the end of the line has no byte behind it to close it.
  closeWord(std::min(i, n));
  return state;
}

}  // namespace kv::macro
