// Checks the generated assets as the game will meet them: the sound table
// against the files in the asset dir, every WAV and Ogg as audio, the sprite
// table against the rendered pictures, and the build script's failure path.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Both roots are compile-time macros. kAssets is the built tree that the relative "file" and
// "frames" entries of the tables resolve against; kSource supplies data/ for the tables, art/ for
// the SVGs and tools/ for the build script.
const fs::path kAssets = ONDREL_ASSET_DIR;
const fs::path kSource = ONDREL_SOURCE_DIR;

// Parsing runs with exceptions off, so malformed text, or a file that did not open, comes back as
// a discarded value instead of throwing. Callers must therefore test is_object() before they index
// the result.
json load_json(const fs::path& p) {
  std::ifstream in(p);
  if (!in) ADD_FAILURE() << "cannot open " << p;
  return json::parse(in, nullptr, false);
}

// A file that cannot be opened yields an empty vector, which parse_wav then turns down as not
// being RIFF/WAVE.
std::vector<std::uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ------------------------------------------------------------------ WAV checks

std::uint32_t u32(const std::vector<std::uint8_t>& b, size_t at) {
  // Little-endian read with no bounds check: the caller must know that at + 3 lies inside b. The
  // top byte is cast first because shifting it by 24 as a plain int could reach the sign bit. The
  // bytes 44 AC 00 00 give 68 + 44032 = 44100.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Parses a 44.1 kHz 16-bit mono PCM WAV; returns the samples, or sets why.
std::optional<std::vector<std::int16_t>> parse_wav(const std::vector<std::uint8_t>& b, std::string& why) {
  // The length test has to come first, since the two tag comparisons read as far as byte 11.
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    why = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  // The RIFF size field counts what follows its own first 8 bytes. With 4410 mono samples the data
  // takes 8820 bytes, the field says 8856 and the file is 8864 bytes long.
  if (u32(b, 4) + 8 != b.size()) {
    why = "RIFF size does not match the file";
    return std::nullopt;
  }
  bool have_fmt = false;
  // Walks the chunks, each an 8-byte header (tag, length) and a body. Unknown chunks are stepped
  // over, fewer than 8 leftover bytes end the walk, and the first usable data chunk returns at
  // once, so nothing after it is looked at.
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    const std::uint32_t len = u32(b, at + 4);
    const size_t body = at + 8;
    // Tested before any body is read; the sample loop below relies on it to stay inside b.
    if (body + len > b.size()) {
      why = "chunk '" + id + "' runs past the end";
      return std::nullopt;
    }
    if (id == "fmt ") {
      // Offsets within the fmt body: format tag 0, channels 2, sample rate 4, bits per sample 14.
      // The length test leads because the last of these reads ends at byte 15. Byte rate and block
      // alignment, at 8 and 12, are not compared.
      if (len < 16 || u16(b, body) != 1 || u16(b, body + 2) != 1 || u32(b, body + 4) != 44100 ||
          u16(b, body + 14) != 16) {
        why = "not 44.1 kHz 16-bit mono PCM";
        return std::nullopt;
      }
      have_fmt = true;
    } else if (id == "data") {
      if (!have_fmt) {
        why = "data before fmt";
        return std::nullopt;
      }
      // Besides rejecting half samples, this guarantees that a successful parse holds at least one
      // sample, which seam_fault needs for front() and back().
      if (len == 0 || len % 2 != 0) {
        why = "empty or odd data chunk";
        return std::nullopt;
      }
      std::vector<std::int16_t> s(len / 2);
      for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(u16(b, body + 2 * i));
      return s;
    }
    // RIFF pads odd chunks to an even length without counting the pad byte in len. A 5-byte chunk
    // therefore moves the walk on by 6 from its body; without the pad, later headers would be read
    // one byte off.
    at = body + len + (len & 1);
  }
  why = "no data chunk";
  return std::nullopt;
}

// "" when the samples are audible and unclipped, else what is wrong.
std::string audible_fault(const std::vector<std::int16_t>& s) {
  // Tracks the loudest sample and the longest unbroken run at or next to full scale. One or two
  // such samples in a row pass as a natural peak; three count as clipping.
  int peak = 0, run = 0, worst_run = 0;
  for (std::int16_t v : s) {
    // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
    int a = std::abs(static_cast<int>(v));
    peak = std::max(peak, a);
    run = a >= 32766 ? run + 1 : 0;
    worst_run = std::max(worst_run, run);
  }
  // 3277 is about a tenth of the 16-bit maximum of 32767. This test comes first, so a quiet sound
  // is reported as silent.
  if (peak < 3277) return "silent (peak " + std::to_string(peak) + ")";
  if (worst_run >= 3) return "clips (" + std::to_string(worst_run) + " samples at full scale)";
  return "";
}

// A looping sound must not click where its end meets its start.
std::string seam_fault(const std::vector<std::int16_t>& s) {
  // The seam is judged against the sound's own movement: the jump from last sample to first may be
  // as large as the largest step between neighbours, but no larger. A noisy loop thus tolerates a
  // bigger seam than a smooth one. The samples must not be empty.
  int worst_step = 0;
  for (size_t i = 1; i < s.size(); ++i) worst_step = std::max(worst_step, std::abs(s[i] - s[i - 1]));
  int seam = std::abs(s.front() - s.back());
  if (seam > worst_step) return "seam jump " + std::to_string(seam) + " > largest step " + std::to_string(worst_step);
  return "";
}

// Builds a WAV with the plain 44-byte header, so the data length sits at byte 40 and the samples
// start at 44; the broken-file test patches by those offsets. The channels argument alters the
// header fields alone and leaves the sample count as it is, which is enough to make a consistent
// stereo file.
std::vector<std::uint8_t> make_wav(const std::vector<std::int16_t>& s, int channels = 1) {
  std::vector<std::uint8_t> b;
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i])); };
  auto w32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  auto w16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
  const std::uint32_t data = static_cast<std::uint32_t>(s.size() * 2);
  tag("RIFF"); w32(36 + data); tag("WAVE");
  tag("fmt "); w32(16); w16(1); w16(static_cast<std::uint16_t>(channels)); w32(44100);
  w32(44100 * 2 * channels); w16(static_cast<std::uint16_t>(2 * channels)); w16(16);
  tag("data"); w32(data);
  for (auto v : s) w16(static_cast<std::uint16_t>(v));
  return b;
}

// A sine advancing 0.05 radians a sample, so one cycle takes about 126 samples. It starts at 0,
// and its largest step is about a twentieth of amp: roughly 1000 for amp 20000.
std::vector<std::int16_t> tone(size_t n, int amp) {
  std::vector<std::int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(amp * std::sin(i * 0.05));
  return s;
}

// One row of data/sounds.json. A loop of 0 stands for a sound without a loop, or one that has no
// recipe, and exempts it from the seam check.
struct SoundEntry {
  int number;
  std::string name, kind, file;
  double loop;
};

// Absent fields get defaults that the table test rejects, such as number -1 or an empty kind, so a
// gap shows up as a failed expectation. A table of the wrong shape records a failure and returns
// an empty list, which is why callers also check that they had something to test.
std::vector<SoundEntry> sound_table() {
  std::vector<SoundEntry> out;
  json doc = load_json(kSource / "data/sounds.json");
  if (!doc.is_object() || !doc.contains("sounds")) {
    ADD_FAILURE() << "data/sounds.json has no \"sounds\" list";
    return out;
  }
  for (const auto& e : doc["sounds"])
    out.push_back({e.value("number", -1), e.value("name", ""), e.value("kind", ""), e.value("file", ""),
                   e.contains("recipe") ? e["recipe"].value("loop", 0.0) : 0.0});
  return out;
}

// ------------------------------------------------------------------- sounds

TEST(SoundTable, EntriesAreUniqueTypedAndBuilt) {
  auto table = sound_table();
  ASSERT_FALSE(table.empty());
  std::set<int> numbers;
  std::set<std::string> names;
  for (const auto& e : table) {
    SCOPED_TRACE(e.name);
    EXPECT_GE(e.number, 0);
    EXPECT_TRUE(numbers.insert(e.number).second) << "number " << e.number << " twice";
    EXPECT_TRUE(names.insert(e.name).second) << "name twice";
    // Fatal, because the file name check below takes everything that is not "sfx" to be an Ogg.
    ASSERT_TRUE(e.kind == "sfx" || e.kind == "music") << e.kind;
    EXPECT_EQ(e.file, "sounds/" + e.name + (e.kind == "sfx" ? ".wav" : ".ogg"));
    EXPECT_TRUE(fs::is_regular_file(kAssets / e.file)) << "missing " << (kAssets / e.file);
  }
}

TEST(SoundTable, EverySoundTheGameNamesIsThere) {
  std::map<int, std::string> by_number;
  std::map<std::string, std::string> kind_of;
  for (const auto& e : sound_table()) {
    by_number[e.number] = e.name;
    kind_of[e.name] = e.kind;
  }
  // Stopped or re-pitched by name, so the names are part of the contract.
  const std::pair<int, const char*> named[] = {
      {40, "bubblesHiss"}, {55, "s_code_step"}, {59, "snd_water_embient"}, {69, "waterInTube"}};
  // operator[] adds an empty name for a missing number, so the comparison fails instead of
  // throwing. It also means that a missing one of these four is reported here and not by the
  // count() loop below.
  for (const auto& [n, name] : named) EXPECT_EQ(by_number[n], name) << "sound " << n;
  for (const char* m : {"mus_abm_menu", "snd_music1", "snd_music2"}) EXPECT_EQ(kind_of[m], "music") << m;
  // Every number the scenes, puzzles and menus play.
  const int used[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22,
                      23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 44,
                      45, 46, 47, 48, 49, 50, 52, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 66, 67, 68,
                      69, 70, 71, 72, 73, 74};
  for (int n : used) EXPECT_TRUE(by_number.count(n)) << "no sound " << n;
}

TEST(SoundFiles, WavCheckerRejectsBrokenFiles) {
  auto good = make_wav(tone(4410, 20000));
  auto truncated = good;
  // Cuts into the fmt chunk, yet the RIFF size check already rejects it: the field still claims
  // 8856 bytes.
  truncated.resize(30);
  auto lying_size = good;
  // The true length 8820 is stored as 74 22 00 00; with two bytes overwritten it reads 65535. The
  // file's own size is unchanged, so the RIFF check passes and the chunk bounds check has to catch
  // it.
  lying_size[40] = 0xFF;  // data chunk claims more than the file holds
  lying_size[41] = 0xFF;
  std::vector<std::int16_t> clipped = tone(4410, 20000);
  for (int i = 100; i < 110; ++i) clipped[i] = 32767;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool parses;
    bool audible;
  } cases[] = {
      {"good", good, true, true},
      {"truncated header", truncated, false, false},
      {"data past the end", lying_size, false, false},
      {"stereo", make_wav(tone(4410, 20000), 2), false, false},
      {"silent", make_wav(std::vector<std::int16_t>(4410, 3)), true, false},
      {"clipped", make_wav(clipped), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto s = parse_wav(c.bytes, why);
    EXPECT_EQ(s.has_value(), c.parses) << why;
    // The audible column counts only for cases that parse; for the others it is a filler.
    if (s) {
      EXPECT_EQ(audible_fault(*s).empty(), c.audible);
    }
  }
  std::vector<std::int16_t> jump = tone(4410, 1000);
  // The last sample also takes part in the largest step, so the margin is narrow. The sample
  // before it is about 469, making that step 19531, while the seam back to the first sample, 0, is
  // 20000. Another length or amplitude could put a negative sample before the jump and make the
  // step the larger of the two.
  jump.back() = 20000;
  EXPECT_FALSE(seam_fault(jump).empty());
}

TEST(SoundFiles, EveryEffectIsSaneAudibleAndShort) {
  int checked = 0;
  for (const auto& e : sound_table()) {
    if (e.kind != "sfx") continue;
    SCOPED_TRACE(e.name);
    auto bytes = read_bytes(kAssets / e.file);
    std::string why;
    auto s = parse_wav(bytes, why);
    ASSERT_TRUE(s.has_value()) << why;
    EXPECT_EQ(audible_fault(*s), "");
    // The audio is mono, so samples divided by 44100 are seconds: the limit is 882000 samples.
    EXPECT_LE(s->size(), 20u * 44100u) << "longer than 20 s";
    if (e.loop > 0.0) {
      EXPECT_EQ(seam_fault(*s), "");
    }
    ++checked;
  }
  // Keeps the test from passing on a table that failed to load or lists no effects.
  EXPECT_GT(checked, 0);
}

TEST(SoundFiles, MusicLoadsWithTheMixer) {
  // The final 0 leaves a driver already set in the environment alone; otherwise the dummy driver
  // lets the test run on a machine with no sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  Mix_Init(MIX_INIT_OGG);
  // The device has to be open before Mix_LoadMUS, and each track is freed before Mix_CloseAudio.
  ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
  int checked = 0;
  for (const auto& e : sound_table()) {
    if (e.kind != "music") continue;
    SCOPED_TRACE(e.name);
    Mix_Music* m = Mix_LoadMUS((kAssets / e.file).c_str());
    ASSERT_NE(m, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(m), MUS_OGG);
    // The mixer reports an unknown duration as -1, which the lower bound turns into a failure.
    double secs = Mix_MusicDuration(m);
    EXPECT_GE(secs, 30.0);
    EXPECT_LE(secs, 60.0);
    Mix_FreeMusic(m);
    ++checked;
  }
  EXPECT_GE(checked, 3);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ------------------------------------------------------------------ sprites

// The size an SVG declares; the pipeline renders at exactly that size.
std::optional<std::pair<int, int>> svg_size(const fs::path& svg) {
  std::ifstream in(svg);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::smatch w, h;
  // [^>]* keeps the match inside the opening svg tag whatever the attribute order, and the \s
  // stops names such as stroke-width from matching. Only whole, unitless numbers are accepted: "7"
  // matches, while "7px", "7.5" and "100%" give nullopt, as does a file that cannot be read.
  static const std::regex wre("<svg[^>]*\\swidth=\"([0-9]+)\"");
  static const std::regex hre("<svg[^>]*\\sheight=\"([0-9]+)\"");
  if (!std::regex_search(text, w, wre) || !std::regex_search(text, h, hre)) return std::nullopt;
  return std::make_pair(std::stoi(w[1]), std::stoi(h[1]));
}

// Sprite tables: data/sprites/*.json (and data/sprites.json if present), one
// namespace of names and numbers across all of them.
std::vector<fs::path> sprite_tables() {
  std::vector<fs::path> out;
  if (fs::exists(kSource / "data/sprites.json")) out.push_back(kSource / "data/sprites.json");
  std::error_code ec;
  // With the error code, a missing directory gives an empty loop instead of an exception. The
  // result is sorted below because directory order is unspecified.
  for (const auto& f : fs::directory_iterator(kSource / "data/sprites", ec))
    if (f.path().extension() == ".json") out.push_back(f.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Shared by the checks of every table in a run, so a name or number repeated in a different table
// is caught as well. Sprites without a number appear in names alone.
struct SpriteIndex {
  std::set<std::string> names;
  std::map<int, std::string> numbered;
};

// Checks one table's sprites against their pictures and adds them to the index.
void check_sprites(const json& doc, SpriteIndex& index) {
  // A fatal failure leaves just this helper, so the caller still goes on to the remaining tables.
  // A table that did not parse arrives as a discarded value and stops here.
  ASSERT_TRUE(doc.is_object() && doc.contains("sprites") && doc["sprites"].is_array());
  for (const auto& s : doc["sprites"]) {
    const std::string name = s.value("name", "");
    SCOPED_TRACE(name);
    EXPECT_TRUE(index.names.insert(name).second) << "name twice";
    if (s.contains("number")) {
      const int n = s["number"].get<int>();
      EXPECT_TRUE(index.numbered.emplace(n, name).second) << "number " << n << " twice";
    }
    ASSERT_TRUE(s.contains("frames") && s["frames"].is_array() && !s["frames"].empty());
    // Size of the previous frame, with -1 meaning none yet. After the loop they hold the last
    // frame's size, which the origin and bbox checks use.
    int w = -1, h = -1;
    for (const auto& f : s["frames"]) {
      const std::string rel = f.get<std::string>();
      SCOPED_TRACE(rel);
      SDL_Surface* img = IMG_Load((kAssets / rel).c_str());
      ASSERT_NE(img, nullptr) << IMG_GetError();
      // The picture's relative path doubles as the path of its art: a frame ui/x.png is compared
      // with art/ui/x.svg.
      auto want = svg_size(kSource / "art" / fs::path(rel).replace_extension(".svg"));
      ASSERT_TRUE(want.has_value()) << "no art with a width and height for " << rel;
      EXPECT_EQ(img->w, want->first);
      EXPECT_EQ(img->h, want->second);
      if (w >= 0) {
        EXPECT_TRUE(img->w == w && img->h == h) << "frames differ in size";
      }
      w = img->w;
      h = img->h;
      SDL_FreeSurface(img);
    }
    auto origin = s.value("origin", std::vector<int>{0, 0});
    ASSERT_EQ(origin.size(), 2u);
    // An origin may lie on the far edge, but a bbox names inclusive pixels and may not. For a 7 by
    // 5 frame the origin can be 7,5, while the largest bbox is 0,0,6,4.
    EXPECT_TRUE(origin[0] >= 0 && origin[0] <= w && origin[1] >= 0 && origin[1] <= h);
    if (s.contains("bbox")) {
      auto b = s["bbox"].get<std::vector<int>>();
      ASSERT_EQ(b.size(), 4u);
      EXPECT_TRUE(0 <= b[0] && b[0] <= b[2] && b[2] < w && 0 <= b[1] && b[1] <= b[3] && b[3] < h)
          << "bbox outside the frame";
    }
  }
}

TEST(SpriteTable, FramesExistLoadAndMatchTheirArt) {
  const auto tables = sprite_tables();
  ASSERT_FALSE(tables.empty()) << "no sprite table under data/";
  SpriteIndex index;
  for (const auto& table : tables) {
    SCOPED_TRACE(table.string());
    check_sprites(load_json(table), index);
  }
  EXPECT_EQ(index.numbered[46], "spr_cell_empty");
  for (const char* base : {"spr_pixel", "spr_missing", "spr_arrow", "spr_close", "spr_asker_back", "spr_button"})
    EXPECT_TRUE(index.names.count(base)) << base;
}

// ------------------------------------------------------------ build script

struct ScratchTree {
  // A uniquely named temporary directory owned by this object and removed with everything in it on
  // destruction, also when a fatal assertion leaves the test early. Each test or case makes its
  // own, so earlier output cannot satisfy a later check.
  fs::path root;
  ScratchTree() {
    // A named, writable string is needed because mkdtemp replaces the X's in place.
    std::string tmpl = (fs::temp_directory_path() / "ondrel-assets-XXXXXX").string();
    root = mkdtemp(tmpl.data());
  }
  ~ScratchTree() {
    // The error code keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  // Runs argv through the shell with each argument in single quotes, so paths may hold spaces but
  // must not hold a single quote. The result is the raw std::system status, fit for comparing with
  // 0 and not an exit code. log is replaced with this run's combined stdout and stderr, so it says
  // nothing about earlier runs.
  int run(const std::vector<std::string>& argv, std::string& log) {
    std::string cmd;
    for (const auto& a : argv) cmd += "'" + a + "' ";
    const fs::path out = root / "log.txt";
    cmd += ">'" + out.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    log.assign(std::istreambuf_iterator<char>(in), {});
    return rc;
  }
  // Runs the real build script on the scratch src/ and out/, leaving the project's own art and
  // assets untouched.
  int build(std::string& log) {
    return run({(kSource / "tools/build-assets").string(), (root / "src").string(), (root / "out").string()}, log);
  }
};

// The generator is built next to the asset dir.
const fs::path kSfxGen = kAssets.parent_path() / "ondrel_sfxgen";

// The recipe is pasted in as raw JSON, which lets a test pass an object with bad keys or values
// while the surrounding entry stays well formed.
std::string sound_json(int number, const std::string& name, const std::string& kind, const std::string& recipe) {
  const std::string ext = kind == "music" ? ".ogg" : ".wav";
  return "{\"number\": " + std::to_string(number) + ", \"name\": \"" + name + "\", \"kind\": \"" + kind +
         "\", \"file\": \"sounds/" + name + ext + "\", \"recipe\": " + recipe + "}";
}

const char* kBeep = "{\"length\": 0.3, \"layers\": [{\"wave\": \"noise\", \"env\": {\"decay\": 0.05}}, "
                    "{\"wave\": \"saw\", \"freq\": [\"A3\", \"A4\"]}]}";

TEST(SfxGen, WritesStaleSoundsOnceAndReproducibly) {
  if (!fs::exists(kSfxGen)) GTEST_SKIP() << "no generator at " << kSfxGen;
  ScratchTree t;
  t.write("s.json", "{\"sounds\": [" + sound_json(3, "beep", "sfx", kBeep) + ", " +
                        sound_json(9, "tune", "music", "{\"length\": 2, \"loop\": 0.2, \"layers\": "
                                                       "[{\"wave\": \"triangle\", \"freq\": 220, \"drone\": true}]}") +
                        "]}");
  std::string log;
  ASSERT_EQ(t.run({kSfxGen.string(), (t.root / "s.json").string(), (t.root / "a").string()}, log), 0) << log;
  std::string why;
  auto samples = parse_wav(read_bytes(t.root / "a/beep.wav"), why);
  ASSERT_TRUE(samples.has_value()) << why;
  // 0.3 s at 44100 samples a second.
  EXPECT_EQ(samples->size(), 13230u);
  EXPECT_EQ(audible_fault(*samples), "");
  auto ogg = read_bytes(t.root / "a/tune.ogg");
  ASSERT_GE(ogg.size(), 4u);
  EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");

  // Nothing changed: nothing is rewritten.
  const auto before = fs::last_write_time(t.root / "a/beep.wav");
  ASSERT_EQ(t.run({kSfxGen.string(), (t.root / "s.json").string(), (t.root / "a").string()}, log), 0) << log;
  // An unchanged write time shows that the file was left alone; equal bytes alone would not tell a
  // skip from an identical rewrite.
  EXPECT_EQ(fs::last_write_time(t.root / "a/beep.wav"), before);

  // The same table gives the same bytes.
  ASSERT_EQ(t.run({kSfxGen.string(), "--force", (t.root / "s.json").string(), (t.root / "b").string()}, log), 0);
  // Compared byte for byte, so nothing in the output may vary between runs, neither the noise
  // layer nor the serial number in the Ogg stream.
  EXPECT_EQ(read_bytes(t.root / "b/beep.wav"), read_bytes(t.root / "a/beep.wav"));
  EXPECT_EQ(read_bytes(t.root / "b/tune.ogg"), ogg);
}

TEST(SfxGen, BadTablesFailNamingTheFault) {
  if (!fs::exists(kSfxGen)) GTEST_SKIP() << "no generator at " << kSfxGen;
  const std::string good = sound_json(1, "good", "sfx", kBeep);
  // Two kinds of fault are told apart. One in the table as a whole (bad JSON, a number taken
  // twice) must leave good.wav unwritten; one inside a single recipe must still let good.wav be
  // written. Both have to end in a nonzero status and a message naming the fault.
  struct Case {
    const char* what;
    std::string table;
    const char* message;
    bool good_written;  // a fault in one recipe does not stop the others
  } cases[] = {
      {"not JSON", "{\"sounds\": [", "not valid JSON", false},
      {"unknown wave", "{\"sounds\": [" + good + ", " +
                           sound_json(2, "hum", "sfx", "{\"length\": 1, \"layers\": [{\"wave\": \"sinus\"}]}") + "]}",
       "sound 2 (hum): layer 0: unknown wave", true},
      {"misspelt key", "{\"sounds\": [" + good + ", " +
                           sound_json(2, "hum", "sfx", "{\"length\": 1, \"layers\": [{\"frq\": 50}]}") + "]}",
       "unknown key \"frq\"", true},
      {"silent", "{\"sounds\": [" + good + ", " +
                     sound_json(2, "hum", "sfx", "{\"length\": 1, \"layers\": [{\"gain\": 0}]}") + "]}",
       "renders silence", true},
      {"number twice", "{\"sounds\": [" + good + ", " + sound_json(1, "other", "sfx", kBeep) + "]}",
       "number 1 is taken twice", false},
      {"bad note", "{\"sounds\": [" + good + ", " +
                       sound_json(2, "hum", "sfx", "{\"length\": 1, \"layers\": [{\"freq\": \"H9\"}]}") + "]}",
       "bad note name", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchTree t;
    t.write("s.json", c.table);
    std::string log;
    EXPECT_NE(t.run({kSfxGen.string(), (t.root / "s.json").string(), (t.root / "out").string()}, log), 0);
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(fs::exists(t.root / "out/good.wav"), c.good_written);
    // The output directory may not exist after a table-level fault; the error code then makes this
    // an empty loop.
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(t.root / "out", ec))
      EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << f.path();
  }
}

const char* kGoodSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"7\" height=\"5\"><rect width=\"7\" height=\"5\" "
    "fill=\"#f00\"/></svg>";

TEST(BuildAssets, BrokenArtFailsLoudlyAndRebuildsOnlyWhatChanged) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert not installed";
  ScratchTree t;
  t.write("src/art/ui/good.svg", kGoodSvg);
  t.write("src/art/rooms/bad.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"><rect");
  std::string log;
  EXPECT_NE(t.build(log), 0) << log;
  // The log has to name the broken picture, and no partial PNG may be left in its place.
  EXPECT_NE(log.find("rooms/bad.svg"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(t.root / "out/rooms/bad.png"));

  // The broken picture is fixed: everything builds, at the declared size.
  t.write("src/art/rooms/bad.svg", kGoodSvg);
  ASSERT_EQ(t.build(log), 0) << log;
  SDL_Surface* img = IMG_Load((t.root / "out/ui/good.png").c_str());
  ASSERT_NE(img, nullptr) << IMG_GetError();
  EXPECT_EQ(img->w, 7);
  EXPECT_EQ(img->h, 5);
  SDL_FreeSurface(img);

  // A second run with nothing changed leaves the pictures alone.
  const auto before = fs::last_write_time(t.root / "out/ui/good.png");
  ASSERT_EQ(t.build(log), 0) << log;
  EXPECT_EQ(fs::last_write_time(t.root / "out/ui/good.png"), before);
  // The log holds the last run alone, so the pictures rendered by the earlier builds do not count
  // here.
  EXPECT_EQ(log.find("rendered"), std::string::npos) << log;
}

}  // namespace
