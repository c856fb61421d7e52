// How far a word someone typed is from the one they meant: the fewest
// letters added, dropped or changed, or neighbours swapped, that turn one
// into the other (the optimal string alignment distance). The tools' one
// measure of "did you mean": the launcher's misspelt [Keyboard], the
// inspector's mistyped palette key. Compares bytes as they are: callers fold
// letter case first.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

inline size_t EditDistance(const std::string& typed, const std::string& meant) {
  const size_t typedLength = typed.size(), meantLength = meant.size();
  std::vector<std::vector<size_t>> distance(typedLength + 1, std::vector<size_t>(meantLength + 1));
  for (size_t i = 0; i <= typedLength; ++i) distance[i][0] = i;
  for (size_t j = 0; j <= meantLength; ++j) distance[0][j] = j;
  for (size_t i = 1; i <= typedLength; ++i) {
    for (size_t j = 1; j <= meantLength; ++j) {
      distance[i][j] = std::min({distance[i - 1][j] + 1, distance[i][j - 1] + 1,
                                 distance[i - 1][j - 1] + (typed[i - 1] != meant[j - 1] ? 1 : 0)});
      if (i > 1 && j > 1 && typed[i - 1] == meant[j - 2] && typed[i - 2] == meant[j - 1])
        distance[i][j] = std::min(distance[i][j], distance[i - 2][j - 2] + 1);
    }
  }
  return distance[typedLength][meantLength];
}

// An ASCII capital made small, any other byte as it is; and a whole text so:
// the tools' one way of folding letter case.
inline char LowerAscii(char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter + 32) : letter; }
inline std::string LowerAscii(std::string text) {
  for (char& letter : text) letter = LowerAscii(letter);
  return text;
}
