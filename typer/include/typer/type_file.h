#pragma once

#include <string_view>

#include "pc/crt/crt.h"
#include "pc/runtime/runtime.h"

namespace typer {

constexpr std::string_view kMissingNameText = "Required parameter missing";
constexpr std::string_view kNotFoundText = "File not found";
// The exit codes: the file was written to the end, or no file was named or could be opened.
constexpr int kExitTyped = 0;
constexpr int kExitNoFile = 1;

// A DOS program that writes the file named by its first argument to standard output, every
// byte up to the first Ctrl-Z through DOS display output, as DOS's own TYPE does: with no
// pager and no line ends of its own, so CR and LF reach the ANSI driver as any other byte.
void TypeMain(pc::runtime::Runtime& runtime, pc::crt::Crt& crt);

}  // namespace typer
