// An independent model of the definition file grammar, written from its rules
// with whole-string operations, and a generator of hostile definition texts.
#pragma once

#include <cstdint>
#include <string>

// The value the rules give for key pal<n>, or false.
bool ModelFindValue(const std::string& text, int n, std::string* value);

// The values of pal0 ... pal99 in one pass over the lines, by the same rules:
// found[n] and values[n] as ModelFindValue(text, n) gives them. A line names
// key n only when its digits after "pal" are exactly n's decimal form.
constexpr int ModelKeyCount = 100;
void ModelFindAllValues(const std::string& text, bool found[ModelKeyCount], std::string values[ModelKeyCount]);

// Generates `count` texts from `seed`, places each flush against the end of
// `flushEnd` (a no-access page follows it), and checks FindDefinitionValue and
// FindPaletteValues against the model. Returns how many inputs agreed before
// the first disagreement (which it prints), so `count` means all passed.
uint64_t RunDefinitionFuzz(uint64_t seed, uint64_t count, uint8_t* flushEnd);
