#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host::gallery {

enum class Fate { Draw, Skip, Ignore };

struct MemberPlan {
  std::string name;            // the member's path in its pack, as stored
  std::filesystem::path file;  // a folder's member: the host file
  std::optional<uint64_t> declaredSize;
  Fate fate = Fate::Ignore;
  std::string reason;   // why it is skipped
  std::string outName;  // a drawn member's safe name in the pack's folder
  bool isDiz = false;   // the pack's FILE_ID.DIZ
};

enum class PackKind { Zip, Files };

struct PackPlan {
  std::string shownName;   // for people: the pack file or folder as given
  std::string stem;        // what its folder in OUT is named after
  std::string folderName;  // its safe folder in OUT
  PackKind kind = PackKind::Files;
  std::filesystem::path zip;
  std::vector<MemberPlan> members;
  // What stopped the reading of the pack, or what was wrong with it; a failure.
  std::vector<std::string> problems;
};

struct Catalogue {
  std::vector<PackPlan> packs;
  // Inputs that could not be read at all.
  std::vector<std::string> problems;
};

// Lists the packs of the inputs and their members: a ZIP file (by its .zip extension) is a
// pack of its own; a folder is a pack of the files under it, any ZIP under it a pack of
// its own; files given alone make a pack for each folder they are in. ZIP members are read
// by their headers only. Every member gets its fate, and each one to draw a name that no
// other member of its pack takes.
Catalogue MakeCatalogue(const std::vector<std::filesystem::path>& inputs);

}  // namespace host::gallery
