// The module's face to the page's scripts: a run of the PC replayed from its settings, keys
// and stop, its screen drawn for a canvas, and the shown file's SAUCE record.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "host/headless/snapshot.h"
#include "host/picture/font.h"
#include "host/sauce/describe.h"
#include "host/sauce/sauce.h"
#include "host/script/key_names.h"
#include "screen_picture.h"
#include "session.h"

namespace {

using emscripten::val;

// The VGA BIOS image the module carries, at the name the build gave it.
constexpr const char* kVgaRom = "/vgabios.bin";
constexpr int kFontHeight = 16;

const host::picture::Font& VgaFont() {
  static const host::picture::Font kFont = [] {
    std::ifstream file(kVgaRom, std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), {}};
    auto found = host::picture::FindRomFont(image, kFontHeight);
    if (!found) throw std::runtime_error("the module's VGA BIOS image holds no font");
    return *found;
  }();
  return kFont;
}

// The last run's report: what the page draws and asks about.
web::RunReport& Current() {
  static web::RunReport report;
  return report;
}

pc::machine::ScriptKey KeyNamed(const std::string& name) {
  auto parsed = host::script::ParseKeyName(name);
  if (!parsed) throw std::invalid_argument(parsed.error);
  return *parsed.value;
}

// A count of output bytes from the page: a whole number JavaScript holds exactly.
uint64_t ByteCount(const val& number) {
  constexpr double kLargestExact = 9007199254740992.0;
  const double value = number.as<double>();
  if (!(value >= 0 && value <= kLargestExact) ||
      value != static_cast<double>(static_cast<uint64_t>(value))) {
    throw std::invalid_argument("a byte count must be a whole number from 0");
  }
  return static_cast<uint64_t>(value);
}

web::RunRequest RequestOf(const val& settings) {
  web::RunRequest request;
  request.words = emscripten::vecFromJSArray<std::string>(settings["words"]);
  for (const auto& name : emscripten::vecFromJSArray<std::string>(settings["keys"])) {
    request.keys.push_back(KeyNamed(name));
  }
  const val typed = settings["typed"];
  const auto count = typed["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) {
    request.typed.push_back(
        web::TypedKey{ByteCount(typed[i]["after"]), KeyNamed(typed[i]["key"].as<std::string>())});
  }
  if (settings["stopAfter"].isNumber()) {
    request.stopAfterOutput = ByteCount(settings["stopAfter"]);
  }
  return request;
}

const char* StateName(web::RunState state) {
  switch (state) {
    case web::RunState::WaitingForKey:
      return "waiting";
    case web::RunState::Ended:
      return "ended";
    case web::RunState::Stopped:
      return "stopped";
    case web::RunState::Failed:
      break;
  }
  return "failed";
}

val ReportOf(const web::RunReport& report) {
  val result = val::object();
  result.set("state", StateName(report.state));
  result.set("error", report.error);
  result.set("exitCode", report.exitCode ? val(*report.exitCode) : val::null());
  result.set("outputBytes", static_cast<double>(report.outputBytes));
  result.set("keyWaits", static_cast<int>(report.keyWaits.size()));
  result.set("columns", report.screen.columns);
  result.set("rows", report.screen.rows);
  result.set("brightBackgrounds", report.brightBackgrounds);
  result.set("cellWidth", report.cellWidth);
  return result;
}

// Runs the PC as `settings` says ({words, keys, typed: [{after, key}], stopAfter}).
val Run(const val& settings) {
  web::RunReport& report = Current();
  try {
    report = web::RunPage(RequestOf(settings));
  } catch (const std::exception& error) {
    report = web::RunReport{};
    report.error = error.what();
  }
  return ReportOf(report);
}

// The current screen in the cells form of vuepage-pc --snapshot cells: at key wait `index`,
// or as the run left it.
std::string CellsAt(int index) {
  const auto& report = Current();
  if (index >= 0 && static_cast<size_t>(index) < report.keyWaits.size()) {
    return host::headless::CellsSnapshot(report.keyWaits[static_cast<size_t>(index)]);
  }
  return host::headless::CellsSnapshot(report.screen);
}

// The current screen as RGBA pixels in the blink phase the page's clock gives.
val Picture(double milliseconds, bool blinking) {
  const auto& report = Current();
  const web::BlinkPhase phase = blinking ? web::PhaseAt(milliseconds) : web::BlinkPhase{};
  // As the PNG pictures are drawn: the 40-column modes 00h and 01h twice as wide.
  const host::picture::PictureStyle style{.brightBackgrounds = report.brightBackgrounds,
                                          .cellWidth = report.cellWidth,
                                          .doubleWidth = report.screen.videoMode <= 1};
  const auto picture = web::DrawScreen(report.screen, VgaFont(), style, phase);
  val result = val::object();
  result.set("width", picture.width);
  result.set("height", picture.height);
  result.set("pixels", val::global("Uint8ClampedArray")
                           .new_(emscripten::typed_memory_view(picture.pixels.size(),
                                                               picture.pixels.data())));
  return result;
}

// The SAUCE record of a file in the page's folder as `--sauce-info` prints it; empty
// without one.
std::string SauceInfo(const std::string& name) {
  try {
    const auto scan = host::sauce::ReadFile(std::string(web::kFilesFolder) + "/" + name);
    return scan.record ? host::sauce::Describe(*scan.record) : std::string();
  } catch (const host::sauce::ReadError&) {
    return {};
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(vuepage) {
  emscripten::function("run", &Run);
  emscripten::function("cellsAt", &CellsAt);
  emscripten::function("picture", &Picture);
  emscripten::function("sauceInfo", &SauceInfo);
  emscripten::function(
      "filesFolder", +[] { return std::string(web::kFilesFolder); });
}
