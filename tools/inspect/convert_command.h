// palring-inspect --convert IN OUT: a palette or image file as raw colours.
#pragma once

#include <string>

// Exit codes: 0 written, 1 refused (no colour table to take), 2 OUT exists
// and `replace` is false, 3 IN cannot be read, 4 OUT cannot be written.
// With `json`, the line goes out in the JSON document of views.h's schema.
int ConvertCommand(const std::wstring& in, const std::wstring& out, bool replace, bool json);
