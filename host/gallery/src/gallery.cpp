#include "host/gallery/gallery.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "host/gallery/names.h"
#include "host/gallery/pack.h"
#include "host_member.h"
#include "output_folder.h"
#include "page.h"
#include "piece.h"
#include "progress.h"
#include "work_queue.h"

namespace host::gallery {
namespace {

// Members waiting for a worker, per worker: enough to keep every core busy while the
// reader inflates the next one.
constexpr size_t kQueuedPerWorker = 4;

struct Job {
  size_t pack = 0;
  size_t member = 0;
  std::vector<uint8_t> bytes;
};

size_t DrawnCount(const Catalogue& catalogue) {
  size_t count = 0;
  for (const auto& pack : catalogue.packs) {
    count += static_cast<size_t>(std::count_if(pack.members.begin(), pack.members.end(),
                                               [](const auto& m) { return m.fate == Fate::Draw; }));
  }
  return count;
}

PackResults ResultsFor(const Catalogue& catalogue) {
  PackResults results;
  for (const auto& pack : catalogue.packs) {
    auto& each = results.emplace_back(pack.members.size());
    for (size_t i = 0; i < pack.members.size(); ++i) {
      if (pack.members[i].fate != Fate::Skip) continue;
      each[i].outcome = Outcome::Skipped;
      each[i].reason = pack.members[i].reason;
    }
  }
  return results;
}

// Each piece's picture takes megabytes (a 10,000-row piece's is 100 MB), which the C
// library would map afresh for every piece and unmap after it, and the page faults of every
// new mapping queue the workers on the process's page tables: blocks that large stay in the
// heap and are used again.
void KeepLargeBlocksInTheHeap() {
  constexpr int kLargestMappedBlock = 256 << 20;
  constexpr int kKeptFreeAtTheTop = 1 << 30;
  constexpr int kGrownAtOnce = 64 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestMappedBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeAtTheTop);
  mallopt(M_TOP_PAD, kGrownAtOnce);
}

// libarchive turns each member's DOS time into a time_t with mktime, which without TZ reads
// /etc/localtime's status again at every call: named, the zone is the same and the check a
// compare of two strings.
void NameTheLocalTimeZone() {
  ::setenv("TZ", ":/etc/localtime", 0);
}

unsigned WorkerCount(unsigned jobs) {
  if (jobs != 0) return jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

class GalleryRun {
 public:
  GalleryRun(const GalleryOptions& options, std::ostream& errors)
      : options_(options),
        out_(OutputFolder::Open(options.out)),
        catalogue_(MakeCatalogue(options.inputs)),
        results_(ResultsFor(catalogue_)),
        progress_(errors, DrawnCount(catalogue_), options.progress),
        queue_(kQueuedPerWorker * WorkerCount(options.jobs)) {}

  GalleryCounts Run() {
    for (const auto& problem : catalogue_.problems) Problem(ShownMemberName(problem));
    {
      const Workers workers(*this);
      for (size_t pack = 0; pack < catalogue_.packs.size(); ++pack) Feed(pack);
    }
    progress_.Finish();
    out_.Write("index.html", GalleryPage(catalogue_, results_));
    return Counts();
  }

 private:
  // The worker threads, which end once the queue is closed and empty, however the reader ends.
  class Workers {
   public:
    explicit Workers(GalleryRun& run) : run_(run) {
      for (unsigned i = 0; i < WorkerCount(run.options_.jobs); ++i) {
        threads_.emplace_back([&run] { run.Work(); });
      }
    }
    ~Workers() {
      run_.queue_.Close();
      for (auto& thread : threads_) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

   private:
    GalleryRun& run_;
    std::vector<std::thread> threads_;
  };

  void Problem(const std::string& line) { progress_.Problem(options_.programName + ": " + line); }

  std::string MemberLine(size_t pack, size_t member, const std::string& reason) const {
    return ShownMemberName(catalogue_.packs[pack].shownName) + ": " +
           ShownMemberName(catalogue_.packs[pack].members[member].name) + ": " + reason;
  }

  void Fail(size_t pack, size_t member, const std::string& reason) {
    auto& result = results_[pack][member];
    result.outcome = Outcome::Failed;
    result.reason = reason;
    Problem(MemberLine(pack, member, reason));
    progress_.PieceDone();
  }

  void FailRest(size_t pack, size_t from, const std::string& reason) {
    const auto& members = catalogue_.packs[pack].members;
    for (size_t i = from; i < members.size(); ++i) {
      if (members[i].fate == Fate::Draw && results_[pack][i].outcome == Outcome::Pending) {
        Fail(pack, i, reason);
      }
    }
  }

  // Hands a member's bytes to the workers, or fails it where its reading did. A member that
  // went over its bound still took its bound's worth of inflating, and counts so.
  void Take(size_t pack, size_t member, MemberData data, uint64_t& packBytes) {
    packBytes += data.status == ReadStatus::OverBound ? kMaxMemberBytes : data.bytes.size();
    if (data.status != ReadStatus::Complete) return Fail(pack, member, data.problem);
    queue_.Push(Job{pack, member, std::move(data.bytes)});
  }

  // Reads a member to draw while the pack's bound allows; once a pack has given that much,
  // the rest of its members fail unread, so that a pack of bombs ends soon.
  template <typename Reader>
  void ReadMember(size_t pack, size_t member, uint64_t& packBytes, Reader read) {
    if (catalogue_.packs[pack].members[member].fate != Fate::Draw) return;
    if (packBytes >= kMaxPackBytes) {
      return Fail(pack, member,
                  "the pack gave more than " + std::to_string(kMaxPackBytes) + " bytes before it");
    }
    Take(pack, member, read(), packBytes);
  }

  void FeedZip(size_t pack) {
    const auto& members = catalogue_.packs[pack].members;
    size_t index = 0;
    uint64_t packBytes = 0;
    try {
      const auto reader = PackReader::OpenFile(catalogue_.packs[pack].zip);
      for (; index < members.size() && reader->Next(); ++index) {
        ReadMember(pack, index, packBytes, [&] { return reader->Read(kMaxMemberBytes); });
      }
      FailRest(pack, index, "the pack ended before this member");
    } catch (const PackError& error) {
      FailRest(pack, index, error.what());
    }
  }

  void FeedFiles(size_t pack) {
    const auto& members = catalogue_.packs[pack].members;
    uint64_t packBytes = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      ReadMember(pack, i, packBytes,
                 [&] { return ReadHostMember(members[i].file, kMaxMemberBytes); });
    }
  }

  void Feed(size_t pack) {
    const auto& plan = catalogue_.packs[pack];
    for (const auto& problem : plan.problems) {
      Problem(ShownMemberName(plan.shownName) + ": " + ShownMemberName(problem));
    }
    std::optional<OutputFolder> folder;
    try {
      folder = out_.Folder(plan.folderName);
    } catch (const OutputError& error) {
      FailRest(pack, 0, error.what());
    }
    {
      const std::lock_guard lock(foldersMutex_);
      folders_.push_back(folder);
    }
    if (!folder) return;
    if (plan.kind == PackKind::Zip) return FeedZip(pack);
    FeedFiles(pack);
  }

  void Work() {
    while (auto job = queue_.Pop()) {
      const auto& member = catalogue_.packs[job->pack].members[job->member];
      const OutputFolder& folder = Folder(job->pack);
      auto result =
          DrawPiece(job->bytes, member.outName, folder, options_.defaults, *options_.font);
      if (result.outcome == Outcome::Failed)
        Problem(MemberLine(job->pack, job->member, result.reason));
      results_[job->pack][job->member] = std::move(result);
      progress_.PieceDone();
    }
  }

  const OutputFolder& Folder(size_t pack) {
    const std::lock_guard lock(foldersMutex_);
    return *folders_[pack];
  }

  GalleryCounts Counts() const {
    GalleryCounts counts;
    counts.failed = catalogue_.problems.size();
    for (size_t pack = 0; pack < catalogue_.packs.size(); ++pack) {
      counts.failed += catalogue_.packs[pack].problems.size();
      for (const auto& result : results_[pack]) {
        counts.drawn += result.outcome == Outcome::Drawn ? 1 : 0;
        counts.skipped += result.outcome == Outcome::Skipped ? 1 : 0;
        counts.failed += result.outcome == Outcome::Failed ? 1 : 0;
      }
    }
    return counts;
  }

  const GalleryOptions& options_;
  OutputFolder out_;
  Catalogue catalogue_;
  PackResults results_;
  Progress progress_;
  WorkQueue<Job> queue_;
  std::deque<std::optional<OutputFolder>> folders_;
  std::mutex foldersMutex_;
};

}  // namespace

GalleryCounts RunGallery(const GalleryOptions& options, std::ostream& errors) {
  KeepLargeBlocksInTheHeap();
  NameTheLocalTimeZone();
  return GalleryRun(options, errors).Run();
}

}  // namespace host::gallery
