// The real program in a real X server: Xvfb with an 800 × 600 screen, so that frame pixels are
// screen pixels. A click ends the intro, two chapters are opened, the skin is switched and the
// Quit button ends the program, which must exit 0 with the magazine on the screen where it
// belongs. Skipped, with a message, where Xvfb, xdotool or ImageMagick's import is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "display/frame.h"
#include "magazine/magazine.h"
#include "magazine/skins.h"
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

// The whole screen as 0x00RRGGBB words, through a binary PPM.
std::vector<std::uint32_t> Screenshot() {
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
    if (magic != "P6" || w != kFrameWidth || h != kFrameHeight || max != 255 || rgb.size() < kFramePixels * 3u)
        return pixels;
    pixels.resize(kFramePixels);
    for (int i = 0; i < kFramePixels; ++i)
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
        // Xvfb picks a free display and writes its number once it accepts clients: tests that
        // run side by side never share one.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {}, ready[1]);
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
        if (server_ > 0) {
            kill(server_, SIGTERM);
            WaitFor(server_, 5);
        }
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

// The window manager and the task bar take the window's icon from _NET_WM_ICON; the program sets
// it from its embedded icon before the window is shown.
TEST_F(WindowSmoke, TheWindowCarriesItsIcon) {
    if (!Have("xprop")) GTEST_SKIP() << "xprop is missing";
    program_ = Spawn({std::string(VQM_BINARY_DIR) + "/varnholtquillmere", "--window", "--fresh"},
                     {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", SanitizerPreload(),
                      "LSAN_OPTIONS=suppressions=" VQM_SOURCE_DIR "/tools/lsan-third-party.supp"});
    ASSERT_GT(program_, 0);
    const std::string out = "/tmp/vqm-icon-" + std::to_string(getpid()) + ".txt";
    std::string icon;
    for (double t = 0; t < 20 && icon.find("Icon (64 x 64)") == std::string::npos; t += 0.25) {
        Pause(0.25);
        // The window is found by its title; xprop prints the icon's size and a picture of it.
        std::system(("DISPLAY=" + display + " xprop -name 'CODED BY HALVERGOST :-)' _NET_WM_ICON >" + out +
                     " 2>/dev/null")
                        .c_str());
        std::ifstream in(out);
        icon.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(out.c_str());
    EXPECT_NE(icon.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << icon.substr(0, 200);
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
    kill(program_, SIGTERM);
    EXPECT_EQ(WaitFor(program_, 20), 0) << "SIGTERM ends the program through its shutdown";
    program_ = -1;
}
