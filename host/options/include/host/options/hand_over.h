#pragma once

#include <string>
#include <string_view>

#include "pc/machine/machine.h"

namespace host::options {

// A Linux path handed to the DOS program as its one file. The front end opens the path itself,
// whatever its length and bytes (blanks, control bytes, bytes 80h-FFh, links), or takes
// standard input for "-", and the program is given a short DOS name that DOS opens as that
// file; the program's own command line and open stay as on DOS. A FIFO is waited on for its
// writer, as any reader of it waits. Where the path cannot be opened (it is missing, a
// directory, not readable, ...), `error` holds the reason and the DOS name fails to open,
// so that the program says "Bad or Missing Filename." as on DOS; the front end names the
// reason with OpenFailureLine.
//
//   HandedOver handed = HandOver(path);
//   GiveToProgram(handed, config);       // the program's first argument is now the file
//   Outcome outcome = ...run config...;
//   if (handed.error != 0) std::cerr << OpenFailureLine("vuepage", handed) << '\n';
//   if (outcome.autoChoseCrLf) std::cerr << LineEndsNote("vuepage", handed.path) << '\n';
struct HandedOver {
  std::string path;  // as the user gave it
  // What the machine serves under `file.dosName`: the open descriptor, or the open's error.
  pc::machine::HandedFile file;
  int error = 0;  // the open's errno; 0 when the file is open
};

// Opens `path` for reading ("-": a duplicate of standard input) and names it for DOS by a
// name that keeps a short extension of the path, such as VUEPAGE.ANS.
HandedOver HandOver(const std::string& path);

// Puts the handed file into the machine, its DOS name first in the program's arguments.
void GiveToProgram(const HandedOver& handed, pc::machine::MachineConfig& config);

// How a message names a path: its control bytes escaped, "-" as standard input.
std::string ShownPath(std::string_view path);

// "vuepage: nosuch.txt: No such file or directory": why the handed path could not be opened.
std::string OpenFailureLine(std::string_view program, const HandedOver& handed);

// "vuepage: notes.txt has Linux line ends; paged as CR LF (--line-ends dos shows the DOS
// view)": what automatic line ends did with the file at `path`.
std::string LineEndsNote(std::string_view program, std::string_view path);

}  // namespace host::options
