// The real program in a real X server: Xvfb with an 800 × 600 screen, so that frame pixels are
// screen pixels. A click ends the intro, two chapters are opened, the skin is switched and the
// Quit button ends the program, which must exit 0 with the magazine on the screen where it
// belongs. A second run switches to a window and back and expects one window id from start to
// quit. Skipped, with a message, where Xvfb, xdotool, ImageMagick's import or xev is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "display/display.h"
#include "display/frame.h"
#include "display/scaling.h"
#include "display/sdl_display.h"
#include "magazine/magazine.h"
#include "magazine/skins.h"
#include "tests/common/sharp_sample.h"
#include "tests/common/silent_sound_server.h"

extern char** environ;

namespace {
std::string display;  // ":N", the one Xvfb chose

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Starts a process with `env` in place of the same variables of ours; `fd3`, when given, becomes
// its descriptor 3.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int fd3 = -1) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        bool replaced = false;
        for (const auto& mine : env) {
            const std::size_t name = mine.find('=') + 1;
            replaced = replaced || var.compare(0, name, mine, 0, name) == 0;
        }
        if (!replaced) envp.push_back(*e);
    }
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&files, fd3, 3);
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The exit status, or -1000 when the process has not ended within `seconds`.
int WaitFor(pid_t pid, double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        Pause(0.05);
    }
    return -1000;
}

void X(const std::string& command) {
    ASSERT_EQ(std::system(("DISPLAY=" + display + " " + command).c_str()), 0) << command;
}
// Held over a few frames, as a hand would: the program looks at the button once a frame.
void Click(int x, int y) {
    X("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.3 mouseup 1");
}

// The whole screen as 0x00RRGGBB words, through a binary PPM; empty unless it is width × height.
std::vector<std::uint32_t> Screenshot(int width = kFrameWidth, int height = kFrameHeight) {
    const std::string path = "/tmp/vqm-window-" + std::to_string(getpid()) + ".ppm";
    std::vector<std::uint32_t> pixels;
    if (std::system(("DISPLAY=" + display + " import -window root -depth 8 ppm:" + path).c_str()) != 0) return pixels;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    const std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (magic != "P6" || w != width || h != height || max != 255 || rgb.size() < count * 3) return pixels;
    pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<std::uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    return pixels;
}

struct Box {
    int x0, y0, x1, y1;  // inclusive
};
// The share of the box's pixels equal in both pictures; 0 without a screenshot.
double SameShare(const std::vector<std::uint32_t>& a, const std::uint32_t* b, Box r) {
    if (a.size() != static_cast<std::size_t>(kFramePixels)) return 0;
    long same = 0, all = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x, ++all) same += a[y * kFrameWidth + x] == b[y * kFrameWidth + x];
    return static_cast<double>(same) / all;
}
double SameShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, Box r) {
    return SameShare(a, b.data(), r);
}

// Skin art that the magazine screen never draws over: the strip left of the text area and the
// frame between the control panel and the text.
constexpr Box kLeftFrame{0, 200, 14, 560};
constexpr Box kTextArea{30, 200, 760, 560};

// Under AddressSanitizer: Mesa's GL driver is kept loaded for the whole run. SDL unloads it when
// the video system stops, and with its data gone, blocks that it still points to look leaked
// from a library LeakSanitizer can no longer name, so no suppression can match them. Loaded to
// the end, they are reachable and nothing is reported. The sanitizer's runtime stays first.
std::string SanitizerPreload() {
#if defined(__SANITIZE_ADDRESS__)
    const char* driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t at = line.find('/');
        if (at != std::string::npos && line.find("/libasan.so", at) != std::string::npos && access(driver, R_OK) == 0)
            return "LD_PRELOAD=" + line.substr(at) + " " + driver;
    }
#endif
    return "LD_PRELOAD=";
}

class WindowSmoke : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!Have(tool)) GTEST_SKIP() << tool << " is missing: no X server to run the real window in";
        StartServer("800x600x24");
    }
    void StartServer(const std::string& screen) {
        // Xvfb picks a free display and writes its number once it accepts clients: tests that
        // run side by side never share one.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, {}, ready[1]);
        close(ready[1]);
        ASSERT_GT(server_, 0);
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
    }
    void TearDown() override {
        if (program_ > 0 && WaitFor(program_, 0) == -1000) {
            kill(program_, SIGKILL);
            WaitFor(program_, 5);
        }
        StopServer();
    }
    void StopServer() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            WaitFor(server_, 5);
        }
        server_ = -1;
    }
    pid_t server_ = -1, program_ = -1;
};
}  // namespace

// Screenshots until `ready` holds for one, for up to `seconds`: the program's pace under Xvfb
// (and under the sanitizers) is not known. Returns the last one taken.
template <typename Ready>
std::vector<std::uint32_t> ScreenWhen(Ready ready, double seconds) {
    std::vector<std::uint32_t> shot;
    for (double t = 0; t < seconds; t += 0.25) {
        shot = Screenshot();
        if (!shot.empty() && ready(shot)) break;
        Pause(0.25);
    }
    return shot;
}

TEST_F(WindowSmoke, AJourneyThroughTheRealWindowEndsWithExitZero) {
    // The backgrounds the program draws, to find its layout on the screen.
    BuildStartUpState();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    const std::vector<std::uint32_t> black(kFramePixels, 0);
    const Box screen{0, 0, 799, 599};
    auto onSkin = [](int skin) {
        return [skin](const std::vector<std::uint32_t>& s) {
            return SameShare(s, skinBackground[skin - 1], kLeftFrame) > 0.95;
        };
    };

    // --fresh: the design's start, and the reader's own place is never touched.
    program_ = Spawn({std::string(VQM_BINARY_DIR) + "/varnholtquillmere", "--fresh"},
                     {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", SanitizerPreload(),
                      "LSAN_OPTIONS=suppressions=" VQM_SOURCE_DIR "/tools/lsan-third-party.supp"});
    ASSERT_GT(program_, 0);
    // The intro: raster bars, stars and lettering, not a black screen.
    const auto intro = ScreenWhen([&](const auto& s) { return SameShare(s, black, screen) < 0.9; }, 20);
    ASSERT_FALSE(intro.empty()) << "no screenshot";
    ASSERT_LT(SameShare(intro, black, screen), 0.9) << "the intro never showed";

    // A click ends the intro. The noise bands before it look much like it and read no input, so
    // a click that came while they ran is given again.
    std::vector<std::uint32_t> editorial;
    for (int attempt = 0; attempt < 3 && !onSkin(1)(editorial); ++attempt) {
        Pause(1.5);
        Click(400, 300);
        editorial = ScreenWhen(onSkin(1), 10);
    }
    ASSERT_TRUE(onSkin(1)(editorial)) << "the magazine on the Grunge skin never showed";
    Pause(0.5);

    auto changed = [](const std::vector<std::uint32_t>& before) {
        return [&before](const std::vector<std::uint32_t>& s) { return SameShare(s, before, kTextArea) < 0.9; };
    };
    Click(79, 74);  // Charts
    Pause(0.5);
    Click(250, 67);  // "> Monthly Chart"
    const auto chart = ScreenWhen(changed(editorial), 20);
    EXPECT_LT(SameShare(chart, editorial, kTextArea), 0.9) << "the monthly chart did not open";
    Pause(3);  // past the wipe
    const auto chartShown = Screenshot();
    Click(716, 75);  // Rules
    const auto rules = ScreenWhen(changed(chartShown), 20);
    EXPECT_LT(SameShare(rules, chartShown, kTextArea), 0.9) << "the rules did not open";
    Pause(3);

    X("xdotool keydown F2 sleep 0.3 keyup F2");  // held too: a key is seen while it is down
    const auto carbon = ScreenWhen(onSkin(2), 20);
    EXPECT_TRUE(onSkin(2)(carbon)) << "the Carbon frame is not in place";
    EXPECT_GT(SameShare(carbon, skinBackground[1], screen), 0.5) << "the screen is not the magazine";
    EXPECT_LT(SameShare(carbon, black, screen), 0.75) << "a black screen";

    Click(63, 58);  // Quit, on the Carbon skin
    const int status = WaitFor(program_, 20);
    program_ = -1;
    EXPECT_EQ(status, 0) << "the program's exit status (-1000: still running)";
}

// The colour bands before the intro: every row one colour.
bool OnlyBands(const std::vector<std::uint32_t>& s) {
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 1; x < kFrameWidth; ++x)
            if (s[y * kFrameWidth + x] != s[y * kFrameWidth]) return false;
    return true;
}

TEST_F(WindowSmoke, AHungSoundServerDelaysNothingAndSigtermEndsTheProgram) {
    const std::string server = StartSilentSoundServer();
    ASSERT_FALSE(server.empty()) << "no socket for the silent sound server";
    const std::vector<std::uint32_t> black(kFramePixels, 0);
    const Box screen{0, 0, 799, 599};
    program_ = Spawn({std::string(VQM_BINARY_DIR) + "/varnholtquillmere", "--fresh"},
                     {"DISPLAY=" + display, "SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + server,
                      SanitizerPreload(), "LSAN_OPTIONS=suppressions=" VQM_SOURCE_DIR "/tools/lsan-third-party.supp"});
    ASSERT_GT(program_, 0);
    using Clock = std::chrono::steady_clock;
    const auto bands = ScreenWhen([&](const auto& s) { return SameShare(s, black, screen) < 0.9; }, 20);
    ASSERT_TRUE(!bands.empty() && SameShare(bands, black, screen) < 0.9) << "the window never showed";
    const auto bandsSeen = Clock::now();
    // The bands run 1.65 s; the intro's first tune may wait a second for the device, no longer.
    const auto intro = ScreenWhen([](const auto& s) { return !OnlyBands(s); }, 20);
    const double introAfter = std::chrono::duration<double>(Clock::now() - bandsSeen).count();
    ASSERT_FALSE(OnlyBands(intro)) << "the intro never showed";
    EXPECT_LT(introAfter, 1.65 + 2) << "seconds from the bands to the intro";

    Pause(1);
    Click(400, 300);  // on to the magazine, which starts its module
    Pause(2);
    for (int x : {101, 693, 757, 37}) Click(x, 142);  // Music 2, 3, 4, 1

    kill(program_, SIGTERM);
    const int status = WaitFor(program_, 1);
    program_ = -1;
    EXPECT_EQ(status, 0) << "the exit status within a second of SIGTERM (-1000: still running)";
}

TEST(NoDisplay, TheMessageNamesTheDisplayTried) {
    const std::string command = "DISPLAY=:97 " VQM_BINARY_DIR "/varnholtquillmere --window 2>&1 >/dev/null";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    EXPECT_NE(pclose(out), 0);
    EXPECT_NE(text.find("DISPLAY=:97"), std::string::npos) << text;
}

namespace {
// What xprop or xdotool prints for the program's window, found by its title; empty while there is
// none.
std::string WindowFacts(const std::string& command) {
    const std::string out = "/tmp/vqm-facts-" + std::to_string(getpid()) + ".txt";
    std::system(("DISPLAY=" + display + " " + command + " >" + out + " 2>/dev/null").c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    return text;
}
}  // namespace

// The window manager and the task bar take the window's icon from _NET_WM_ICON; the program sets
// it from its embedded icon before the window is shown.
TEST_F(WindowSmoke, TheWindowCarriesItsIcon) {
    if (!Have("xprop")) GTEST_SKIP() << "xprop is missing";
    program_ = Spawn({std::string(VQM_BINARY_DIR) + "/varnholtquillmere", "--window", "--fresh"},
                     {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", SanitizerPreload(),
                      "LSAN_OPTIONS=suppressions=" VQM_SOURCE_DIR "/tools/lsan-third-party.supp"});
    ASSERT_GT(program_, 0);
    std::string icon;
    for (double t = 0; t < 20 && icon.find("Icon (64 x 64)") == std::string::npos; t += 0.25) {
        Pause(0.25);
        // The window is found by its title; xprop prints the icon's size and a picture of it.
        icon = WindowFacts("xprop -name 'CODED BY HALVERGOST :-)' _NET_WM_ICON");
    }
    EXPECT_NE(icon.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << icon.substr(0, 200);
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
    kill(program_, SIGTERM);
    EXPECT_EQ(WaitFor(program_, 20), 0) << "SIGTERM ends the program through its shutdown";
    program_ = -1;
}

namespace {
// The top-level windows that were mapped, as xev reports them on the root window's substructure.
std::vector<std::string> MappedWindows(const std::string& xevOutput) {
    std::ifstream in(xevOutput);
    std::vector<std::string> ids;
    std::string line;
    bool mapped = false;
    while (std::getline(in, line)) {
        if (line.rfind("MapNotify event", 0) == 0) {
            mapped = true;
            continue;
        }
        const std::size_t at = line.find(" window 0x");
        if (mapped && at != std::string::npos) {
            const std::string id = line.substr(at + 8, line.find(',', at) - at - 8);
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        mapped = false;
    }
    return ids;
}
}  // namespace

TEST_F(WindowSmoke, OneWindowFromStartToQuitThroughBothScreenModes) {
    if (!Have("xev")) GTEST_SKIP() << "xev is missing: nothing to watch the windows with";
    // A window made again for its renderer, or for a change of mode, shows as a second id.
    const std::string log = "/tmp/vqm-windows-" + std::to_string(getpid()) + ".txt";
    const pid_t watcher =
        Spawn({"sh", "-c", "exec xev -display " + display + " -root -event substructure >" + log}, {});
    ASSERT_GT(watcher, 0);
    Pause(1);  // xev is listening
    program_ = Spawn({std::string(VQM_BINARY_DIR) + "/varnholtquillmere", "--fresh"},
                     {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", SanitizerPreload(),
                      "LSAN_OPTIONS=suppressions=" VQM_SOURCE_DIR "/tools/lsan-third-party.supp"});
    ASSERT_GT(program_, 0);
    const std::vector<std::uint32_t> black(kFramePixels, 0);
    const auto intro = ScreenWhen([&](const auto& s) { return SameShare(s, black, {0, 0, 799, 599}) < 0.9; }, 20);
    ASSERT_LT(SameShare(intro, black, {0, 0, 799, 599}), 0.9) << "the intro never showed";
    X("xdotool key F11 sleep 1 key F11 sleep 1");  // into a window and back to full screen
    kill(program_, SIGTERM);
    const int status = WaitFor(program_, 20);
    program_ = -1;
    EXPECT_EQ(status, 0) << "the program's exit status (-1000: still running)";
    Pause(0.5);
    kill(watcher, SIGTERM);
    WaitFor(watcher, 5);
    const std::vector<std::string> windows = MappedWindows(log);
    std::remove(log.c_str());
    EXPECT_EQ(windows.size(), 1u) << "windows shown: " << testing::PrintToString(windows);
}

// Full screen is the window manager's to give: where one runs, the window asks it for the
// full-screen state; on a bare X server nobody would answer, and the window is made the
// desktop's size without asking. Either way it covers the screen.
TEST_F(WindowSmoke, FullScreenWithAWindowManagerAndWithout) {
    if (!Have("xprop")) GTEST_SKIP() << "xprop is missing";
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with openbox" : "on a bare X server");
        if (manager && !Have("openbox")) {
            std::printf("openbox is missing: the window manager's half is not tried\n");
            continue;
        }
        StopServer();
        StartServer("1366x768x24");
        pid_t wm = -1;
        if (manager) {
            wm = Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display});
            ASSERT_GT(wm, 0);
            for (double t = 0;
                 t < 10 && WindowFacts("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos;
                 t += 0.1)
                Pause(0.1);
        }
        program_ = Spawn({std::string(VQM_BINARY_DIR) + "/varnholtquillmere", "--fresh"},
                         {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", SanitizerPreload(),
                          "LSAN_OPTIONS=suppressions=" VQM_SOURCE_DIR "/tools/lsan-third-party.supp"});
        ASSERT_GT(program_, 0);
        const std::string title = "'CODED BY HALVERGOST :-)'";
        std::string geometry, state;
        for (double t = 0; t < 20; t += 0.25) {
            Pause(0.25);
            geometry = WindowFacts("xdotool search --name " + title + " getwindowgeometry");
            state = WindowFacts("xprop -name " + title + " _NET_WM_STATE");
            if (geometry.find("1366x768") != std::string::npos &&
                (!manager || state.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos))
                break;
        }
        EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
        EXPECT_NE(geometry.find("Geometry: 1366x768"), std::string::npos) << geometry;
        EXPECT_EQ(state.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos, manager) << state;
        kill(program_, SIGTERM);
        EXPECT_EQ(WaitFor(program_, 20), 0) << "SIGTERM ends the program through its shutdown";
        program_ = -1;
        if (wm > 0) {
            kill(wm, SIGTERM);
            WaitFor(wm, 5);
        }
    }
}

namespace {
// What the sharp scaling should show at screen pixel (sx, sy) of the screen.
std::uint32_t ScreenSample(const std::vector<std::uint32_t>& frame, const ScalePlan& p, int sx, int sy, bool* mixed) {
    if (p.filter == ScaleFilter::Nearest) {  // a whole factor: each frame pixel a square block
        *mixed = false;
        return frame[(sy - p.y) * kFrameHeight / p.h * kFrameWidth + (sx - p.x) * kFrameWidth / p.w];
    }
    return SharpSample(frame, kFrameWidth, kFrameHeight, p.w, p.h, p.prescale, sx - p.x, sy - p.y, mixed);
}

int LargestChannelDifference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}
}  // namespace

// The real SDL presentation, in a child process that shows one frame of random pixels until the
// screenshot is taken: exact at a whole factor; elsewhere every pixel whose sample stays inside one
// frame pixel is that pixel, and the blended ones at its edges are within rounding of the sharp
// scaling's mix. Black around the letterbox.
TEST_F(WindowSmoke, TheFrameIsScaledSharplyOnScreensOfOtherSizes) {
    std::vector<std::uint32_t> frame(kFramePixels + 1);
    std::mt19937 rng(11);
    for (auto& p : frame) p = rng() & 0xFFFFFF;
    // 8K is enlarged by the renderer, in strips; the others on the way in under a software rasteriser.
    const struct { int w, h; } screens[] = {{1600, 1200}, {1366, 768}, {2560, 1440}, {7680, 4320}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.w << "x" << screen.h);
        StopServer();
        StartServer(std::to_string(screen.w) + "x" + std::to_string(screen.h) + "x24");
        int shown[2], taken[2];
        ASSERT_EQ(pipe(shown), 0);
        ASSERT_EQ(pipe(taken), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Leaves by _exit: the GL driver's memory is the sanitizers' concern in the program's run.
            setenv("DISPLAY", display.c_str(), 1);
            SelectDisplayBackend(&SdlDisplayBackend());
            DisplaySetup(0, "", 0, 1);
            if (DisplayOpen("scaling", kFrameWidth, kFrameHeight) != 1) _exit(1);
            for (int i = 0; i < 10; ++i) DisplayUpdate(frame.data());
            char c = 1;
            if (write(shown[1], &c, 1) != 1 || read(taken[0], &c, 1) != 1) _exit(1);
            DisplayClose();
            _exit(0);
        }
        close(shown[1]);
        close(taken[0]);
        char c = 0;
        const bool ready = read(shown[0], &c, 1) == 1;
        const std::vector<std::uint32_t> shot = ready ? Screenshot(screen.w, screen.h) : std::vector<std::uint32_t>{};
        EXPECT_EQ(write(taken[1], &c, 1), 1);
        close(shown[0]);
        close(taken[1]);
        EXPECT_EQ(WaitFor(child, 20), 0) << "the presenting process";
        ASSERT_EQ(shot.size(), static_cast<std::size_t>(screen.w) * screen.h) << "no screenshot";

        const ScalePlan plan = PlanScaling(screen.w, screen.h, kFrameWidth, kFrameHeight);
        int worstSharp = 0, worstMixed = 0;
        long notBlack = 0;
        for (int sy = 0; sy < screen.h; ++sy) {
            for (int sx = 0; sx < screen.w; ++sx) {
                const std::uint32_t got = shot[static_cast<std::size_t>(sy) * screen.w + sx];
                if (sx < plan.x || sx >= plan.x + plan.w || sy < plan.y || sy >= plan.y + plan.h) {
                    notBlack += got != 0;
                    continue;
                }
                bool mixed = false;
                const int d = LargestChannelDifference(got, ScreenSample(frame, plan, sx, sy, &mixed));
                (mixed ? worstMixed : worstSharp) = std::max(mixed ? worstMixed : worstSharp, d);
            }
        }
        EXPECT_EQ(notBlack, 0) << "pixels outside the letterbox";
        EXPECT_EQ(worstSharp, 0) << "a pixel inside one frame pixel differs from it";
        EXPECT_LE(worstMixed, 2) << "a blended edge pixel is off the sharp scaling's mix";
        StopServer();
    }
}
