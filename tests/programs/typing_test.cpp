// The typing example on the headless kit: what it shows for what is typed, Backspace, Enter's
// greeting and chime, Escape's end; and the chime it writes is a sound the kit plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/wav.h"
#include "drawkit/headless.h"

int typing_main();

namespace hl = drawkit::headless;

namespace {

struct Typist {
    hl::Result result;
    std::vector<std::string> texts;   // every text() drawn, in order
    std::int64_t greeted = -1;         // when the greeting was first drawn
    std::vector<std::int64_t> sounds;  // when playSound() was called
};

Typist type(std::vector<hl::Config::Typing> typing) {
    Typist run;
    hl::Config config;
    config.typed = std::move(typing);
    config.maxMilliseconds = 2000;
    config.onCall = [&run](const hl::Call& call) {
        if (call.op == drawkit::Op::text) run.texts.push_back(call.text);
        if (call.op == drawkit::Op::text && call.text.rfind("Hello", 0) == 0 && run.greeted < 0) run.greeted = call.time;
        if (call.op == drawkit::Op::playSound) {
            EXPECT_EQ(call.text, "chime.wav");
            run.sounds.push_back(call.time);
        }
    };
    run.result = hl::run(typing_main, config);
    return run;
}

bool drew(const Typist& run, const std::string& text) {
    for (const std::string& t : run.texts)
        if (t == text) return true;
    return false;
}

// Each test in a folder of its own, where the example writes its chime.wav: CTest runs the
// tests at once.
class TypingExample : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() / ("drawkit-typing-" + std::string(test->name()));
        std::filesystem::create_directories(folder_);
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(before_);
        std::filesystem::remove_all(folder_);
    }

  private:
    std::filesystem::path folder_, before_;
};

}  // namespace

TEST_F(TypingExample, BackspaceCorrectsEnterGreetsWithTheChimeEscapeEnds) {
    // "An", an x that Backspace takes back, "Анна" in CP1251, Enter; Escape later.
    const Typist run = type({{100, "An"}, {200, "x\x08"}, {300, "\xC0\xED\xED\xE0"}, {400, "\r"}, {900, "\x1B"}});
    EXPECT_FALSE(run.result.stopped) << "Escape ended it";
    EXPECT_GE(run.result.time, 900);
    EXPECT_LT(run.result.time, 960);
    EXPECT_TRUE(drew(run, "An")) << "typed letters show";
    EXPECT_GE(run.greeted, 400) << "no greeting before Enter";
    EXPECT_TRUE(drew(run, "An\xC0\xED\xED\xE0") || drew(run, "An\xC0\xED\xED\xE0_"));
    EXPECT_TRUE(drew(run, "Hello, An\xC0\xED\xED\xE0!"));
    ASSERT_EQ(run.sounds.size(), 1u) << "one chime, at Enter";
    EXPECT_GE(run.sounds[0], 400);
    EXPECT_LT(run.sounds[0], 440);
    // The chime the example wrote is a WAV the kit reads.
    std::vector<unsigned char> bytes;
    ASSERT_EQ(drawkit::readWholeFile("chime.wav", bytes), "");
    drawkit::Sound sound;
    std::string error;
    ASSERT_TRUE(drawkit::decodeWav(bytes.data(), bytes.size(), sound, error)) << error;
    EXPECT_EQ(sound.samples.size(), 22050u * 3 / 10 * 2);
}

TEST_F(TypingExample, EnterWithNoNameGreetsNobody) {
    const Typist run = type({{50, "\r\x08\x08"}, {100, "\x1B"}});
    EXPECT_TRUE(run.sounds.empty());
    for (const std::string& t : run.texts) EXPECT_EQ(t.find("Hello"), std::string::npos) << t;
}
