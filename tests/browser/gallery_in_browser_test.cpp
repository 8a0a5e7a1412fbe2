// The gallery's page as a real browser loads it: no error, every thumbnail drawn, and every
// link leads to a picture that is there, all from the page's own folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_command.h"
#include "headless/command_run.h"
#include "pc/temp_folder.h"
#include "sauce/sauce_fixture.h"

namespace {

using vuepage::testing::CommandRun;
using vuepage::testing::RunCommand;
using vuepage::testing::RunIn;
using vuepage::testing::TempFolder;

// Run at the end of a copy of the page: it waits for every picture, loads what each link
// leads to as a picture, and writes its verdict into the page for --dump-dom to show.
constexpr std::string_view kChecker = R"(<script>
for (const img of document.images) img.loading = 'eager';
window.addEventListener('load', async () => {
  const problems = [];
  for (const img of document.images) {
    if (!img.complete || img.naturalWidth === 0 || img.naturalHeight === 0) {
      problems.push('not drawn: ' + img.getAttribute('src'));
    }
  }
  for (const link of document.querySelectorAll('a[href]')) {
    const href = link.getAttribute('href');
    if (href.startsWith('#')) {
      if (!document.getElementById(href.slice(1))) problems.push('no section: ' + href);
      continue;
    }
    if (new URL(link.href).protocol !== 'file:') problems.push('elsewhere: ' + href);
    const shown = await new Promise((done) => {
      const picture = new Image();
      picture.onload = () => done(picture.naturalWidth > 0);
      picture.onerror = () => done(false);
      picture.src = link.href;
    });
    if (!shown) problems.push('no picture: ' + href);
  }
  const verdict = document.createElement('pre');
  verdict.id = 'verdict';
  verdict.textContent = problems.length ? problems.join('\n')
      : 'good: ' + document.images.length + ' pictures, ' +
        document.querySelectorAll('a[href]').length + ' links';
  document.body.append(verdict);
});
</script>
)";

// The browser's log and the page as it stands after its scripts ran.
CommandRun Browse(const TempFolder& folder, const std::filesystem::path& page) {
  const std::vector<std::string> arguments = vuepage::testing::BrowserCommand(
      folder.MakeFolder("profile").string(),
      {"--enable-logging=stderr", "--window-size=1200,4000", "--virtual-time-budget=20000",
       "--dump-dom", "file://" + page.string()});
  return RunIn(folder.Path(), arguments);
}

class GalleryInBrowser : public testing::Test {
 protected:
  void SetUp() override {
    vuepage::testing::SauceFields fields;
    fields.title = "Piece & <Title>";
    folder_.Write("art.ans", vuepage::testing::ArtWithSauce("\x1b[1;33;44mGallery\r\n", fields));
    folder_.Write("diz.txt", "\x1b[36mThe pack\r\n");
    const std::string makePack = VUEPAGE_SOURCE_DIR "/tests/gallery/make_pack.py";
    const CommandRun made =
        RunIn(folder_.Path(), {"python3", makePack, "pack.zip", "ART.ANS=art.ans",
                               "art.ans=art.ans", "FILE_ID.DIZ=diz.txt", "../up.nfo=diz.txt"});
    ASSERT_EQ(made.status, 0) << made.err;
    const CommandRun gallery = RunCommand(folder_, {"--gallery", "out", "pack.zip", "art.ans"});
    ASSERT_EQ(gallery.status, 0) << gallery.err;
  }

  TempFolder folder_;
};

TEST_F(GalleryInBrowser, LoadsWithNoError) {
  const CommandRun run = Browse(folder_, folder_.Path() / "out/index.html");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* error : {"Refused to", "Failed to load", "ERR_", "Uncaught"}) {
    EXPECT_EQ(run.err.find(error), std::string::npos) << run.err;
  }
  EXPECT_NE(run.out.find("Piece &amp; &lt;Title&gt;"), std::string::npos) << run.out;
}

TEST_F(GalleryInBrowser, ShowsEveryThumbnailAndEveryLinkLeadsToAPicture) {
  std::string page = TempFolder::Read(folder_.Path() / "out/index.html");
  // The page's policy refuses every script, the checker's too: the copy goes without it.
  const size_t policy = page.find("<meta http-equiv=\"Content-Security-Policy\"");
  ASSERT_NE(policy, std::string::npos);
  page.erase(policy, page.find('\n', policy) + 1 - policy);
  page.insert(page.rfind("</body>"), kChecker);
  const auto checked = folder_.Write("out/checked.html", page);
  const CommandRun run = Browse(folder_, checked);
  ASSERT_EQ(run.status, 0) << run.err;
  // The pack's DIZ and three thumbnails and the loose file's one, each a link, and the two
  // sections' links.
  EXPECT_NE(run.out.find("<pre id=\"verdict\">good: 5 pictures, 7 links</pre>"), std::string::npos)
      << run.out;
}

}  // namespace
