/*
 * Turns the user's inputs into packs whose members each carry a fate. AddInput sends an input to
 * ZipPack, WalkFolder or AddLooseFile, and all three settle each member's fate through PlanOf.
 * Unreadable inputs and damaged packs are noted as problems, so the other inputs are still listed.
 * Output names come last, once empty packs are gone and members are in their final order.
 */
#include "catalogue.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "host/gallery/art_kind.h"
#include "host/gallery/names.h"
#include "host/gallery/pack.h"

namespace host::gallery {
namespace {

bool IsZipName(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".zip";
}

MemberPlan PlanOf(const MemberHeader& header) {
  MemberPlan member;
  member.name = header.name;
  member.declaredSize = header.declaredSize;
  switch (header.type) {
    case MemberType::Folder:
      member.fate = Fate::Ignore;
      return member;
    case MemberType::Link:
      member.fate = Fate::Skip;
      member.reason = "a link";
      return member;
    case MemberType::Other:
      member.fate = Fate::Skip;
      member.reason = "not a file";
      return member;
    case MemberType::File:
      break;
  }
  // The name alone decides here; the member's bytes have not been read.
  member.fate = IsArtName(header.name) ? Fate::Draw : Fate::Skip;
  if (member.fate == Fate::Skip) member.reason = "not art by its name";
  return member;
}

// Every header becomes a member, drawn or not, in the order the reader gives it. The gallery opens
// the ZIP a second time and pairs headers with members by index, so leaving one out or sorting
// them would give members the wrong bytes.
void ListZip(PackPlan& pack) {
  try {
    const auto reader = PackReader::OpenFile(pack.zip);
    if (!reader->Damage().empty()) pack.problems.push_back(reader->Damage());
    while (const auto header = reader->Next()) {
      // The bound is tested after a further header has been read, so a pack of exactly 10000
      // members raises no problem and one of 10001 does.
      if (pack.members.size() == kMaxPackMembers) {
        pack.problems.push_back("more than " + std::to_string(kMaxPackMembers) +
                                " members: the rest are not read");
        return;
      }
      pack.members.push_back(PlanOf(*header));
    }
  } catch (const PackError& error) {
    // Members listed before the error stay in the plan and can still be drawn.
    pack.problems.push_back(error.what());
  }
}

PackPlan ZipPack(const std::filesystem::path& file) {
  PackPlan pack;
  pack.shownName = file.string();
  pack.stem = file.stem().string();
  pack.kind = PackKind::Zip;
  pack.zip = file;
  ListZip(pack);
  return pack;
}

// A file of a walked folder is taken as it is (a link is a link); one the user named is
// taken as what it leads to.
MemberPlan FileMember(const std::filesystem::path& file, std::string name, bool followLink) {
  MemberHeader header;
  header.name = std::move(name);
  std::error_code ec;
  // A file whose status cannot be read matches none of the three types below, so it becomes Other
  // and is skipped as "not a file".
  const auto status =
      followLink ? std::filesystem::status(file, ec) : std::filesystem::symlink_status(file, ec);
  header.type = std::filesystem::is_regular_file(status) ? MemberType::File
                : std::filesystem::is_symlink(status)    ? MemberType::Link
                : std::filesystem::is_directory(status)  ? MemberType::Folder
                                                         : MemberType::Other;
  MemberPlan member = PlanOf(header);
  member.file = file;
  return member;
}

// The last part of a folder's full path: "." and "art/" name the folder they stand for.
std::string NameOfFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  // The root folder has no last part, so its full path "/" is used, which SafeFileName later turns
  // into "_".
  return full.filename().empty() ? full.string() : full.filename().string();
}

// A folder's files, and a pack of its own for each ZIP under it; links are not followed.
void WalkFolder(const std::filesystem::path& folder, Catalogue& catalogue) {
  PackPlan pack;
  pack.shownName = folder.string();
  std::error_code ec;
  pack.stem = NameOfFolder(folder);
  std::filesystem::recursive_directory_iterator walk(
      folder, std::filesystem::directory_options::skip_permission_denied, ec);
  // Each increment sets ec afresh, so a failed type check on one entry does not end the walk. A
  // failed step does, and what was found before it is kept.
  for (; !ec && walk != std::filesystem::recursive_directory_iterator(); walk.increment(ec)) {
    const auto& path = walk->path();
    // is_regular_file looks through links, so a link to a ZIP needs the last test: it falls
    // through to FileMember and is skipped as a link.
    if (walk->is_regular_file(ec) && IsZipName(path) && !walk->is_symlink(ec)) {
      catalogue.packs.push_back(ZipPack(path));
      continue;
    }
    // Folders count towards this bound too, as each is listed as a member with the fate Ignore.
    if (pack.members.size() == kMaxPackMembers) {
      pack.problems.push_back("more than " + std::to_string(kMaxPackMembers) +
                              " files: the rest are not read");
      break;
    }
    pack.members.push_back(
        FileMember(path, path.lexically_relative(folder).generic_string(), false));
  }
  if (ec) pack.problems.push_back("cannot read the folder: " + ec.message());
  // A folder lists its files in no order of its own; a page shows them by name.
  std::sort(pack.members.begin(), pack.members.end(),
            [](const MemberPlan& a, const MemberPlan& b) { return a.name < b.name; });
  // The folder's own pack is added after the walk, so the ZIPs found under it stand before it.
  catalogue.packs.push_back(std::move(pack));
}

// Files given alone go in a pack for the folder they are in.
using LoosePacks = std::map<std::filesystem::path, size_t>;

void AddLooseFile(const std::filesystem::path& file, Catalogue& catalogue, LoosePacks& loose) {
  std::error_code ec;
  const auto folder =
      std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec).parent_path();
  // The map keeps an index, since adding packs may move them in memory. With two packs listed, a
  // new folder gets index 2, the place of the pack pushed below; for a known folder the offered
  // index is ignored.
  auto [place, added] = loose.try_emplace(folder, catalogue.packs.size());
  if (added) {
    PackPlan pack;
    pack.shownName = NameOfFolder(folder);
    pack.stem = pack.shownName;
    catalogue.packs.push_back(std::move(pack));
  }
  catalogue.packs[place->second].members.push_back(
      FileMember(file, file.filename().string(), true));
}

void AddInput(const std::filesystem::path& input, Catalogue& catalogue, LoosePacks& loose) {
  std::error_code ec;
  const auto status = std::filesystem::status(input, ec);
  if (ec || !std::filesystem::exists(status)) {
    catalogue.problems.push_back(input.string() + ": " +
                                 (ec ? ec.message() : std::string("no such file or folder")));
    return;
  }
  // Folders are tested first, so a folder named "art.zip" is walked and not opened as a ZIP.
  if (std::filesystem::is_directory(status)) return WalkFolder(input, catalogue);
  if (IsZipName(input)) {
    catalogue.packs.push_back(ZipPack(input));
    return;
  }
  AddLooseFile(input, catalogue, loose);
}

void NameMembers(PackPlan& pack) {
  NameBook book;
  bool dizFound = false;
  for (auto& member : pack.members) {
    // Members that are not drawn take no name, so they cannot push a drawn one to "~2".
    if (member.fate != Fate::Draw) continue;
    member.outName = book.Take(SafeFileName(member.name));
    // Only the first drawn FILE_ID.DIZ in member order is marked, even if it lies in a subfolder.
    if (!dizFound && IsFileIdDiz(member.name)) member.isDiz = dizFound = true;
  }
}

}  // namespace

Catalogue MakeCatalogue(const std::vector<std::filesystem::path>& inputs) {
  Catalogue catalogue;
  LoosePacks loose;
  for (const auto& input : inputs) AddInput(input, catalogue, loose);
  // A pack with problems but no members stays, so that its problems are still reported and
  // counted.
  std::erase_if(catalogue.packs,
                [](const PackPlan& pack) { return pack.members.empty() && pack.problems.empty(); });
  NameBook packNames;
  // The gallery's own page is written beside the pack folders, so a pack called "index.html" gets
  // the folder "index~2.html".
  packNames.Reserve("index.html");
  for (auto& pack : catalogue.packs) {
    pack.folderName = packNames.Take(SafeFileName(pack.stem));
    NameMembers(pack);
  }
  return catalogue;
}

}  // namespace host::gallery
