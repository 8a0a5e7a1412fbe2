/*
 * Walks the text once, gathering bytes into `word` and ending it at a blank outside quotes. Quotes
 * may open in mid-word: a'b c'd is the one word "ab cd".
 */
#include <string>
#include <string_view>
#include <vector>

#include "host/options/pc_options.h"

namespace host::options {

std::vector<std::string> SplitOptionWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      // Set by the quote itself, so that '' yields an empty word instead of nothing.
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is emptied before reuse.
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote != 0) throw UsageError{"an unclosed quote in the settings"};
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace host::options
