// The kit's WAV reader: the forms it plays, the chunks it skips, and every way a file is
// refused, down to bytes cut anywhere; playSound() through the headless kit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/wav.h"
#include "drawkit/headless.h"

using drawkit::Sound;
namespace hl = drawkit::headless;

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low size bytes of v, lowest first, as WAV stores numbers: 44100 is 0xAC44, so with
// size 2 it becomes 0x44, 0xAC.
void put(Bytes& out, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so the name must have at least four; "fmt "
// needs its space.
void put(Bytes& out, const char* four) { out.insert(out.end(), four, four + 4); }

// A chunk: its name, its size as stored (claimed, or the bytes' own), the bytes, the pad.
void chunk(Bytes& out, const char* name, const Bytes& bytes, long claimed = -1) {
    put(out, name);
    put(out, claimed < 0 ? std::uint32_t(bytes.size()) : std::uint32_t(claimed), 4);
    out.insert(out.end(), bytes.begin(), bytes.end());
    // The pad keeps the next chunk on an even offset and is not counted in the stored size: three
    // bytes are stored as size 3 but take 8 + 3 + 1 = 12 bytes in the file.
    if (bytes.size() % 2) out.push_back(0);
}

// Builds the 16 bytes of a plain format chunk. A block of 0 means the frame size is worked out: 2
// channels of 16 bits give 4 bytes, and at 44100 frames a second 176400 bytes a second. Another
// value lets a test store a frame size that disagrees with the rest.
Bytes format(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits, unsigned block = 0) {
    Bytes f;
    put(f, tag, 2);
    put(f, channels, 2);
    put(f, rate, 4);
    put(f, rate * channels * bits / 8, 4);
    put(f, block ? block : channels * bits / 8, 2);
    put(f, bits, 2);
    return f;
}

Bytes riff(const Bytes& chunks) {
    Bytes out;
    put(out, "RIFF");
    // The size counts "WAVE" and the chunks but not the eight bytes before it, so a 52-byte file
    // stores 44.
    put(out, std::uint32_t(4 + chunks.size()), 4);
    put(out, "WAVE");
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

bool decode(const Bytes& bytes, Sound& sound, std::string& error) {
    return drawkit::decodeWav(bytes.data(), bytes.size(), sound, error);
}

// Stereo 16-bit samples, left and right unlike: a swap or a lost byte shows.
const Bytes kSamples = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x10, 0x80};

}  // namespace

TEST(Wav, ReadsEveryFormItPlays) {
    Bytes extensible = format(0xFFFE, 2, 22050, 16);
    put(extensible, 22, 2);           // the extension's size
    put(extensible, 16, 2);           // valid bits
    put(extensible, 3, 4);            // the channel mask
    put(extensible, 1, 2);            // the PCM subformat's GUID, whose first two bytes name it
    // The fields so far make 16 + 2 + 2 + 4 + 2 = 26 bytes. The other 14 of the GUID are filler,
    // so this case passes only if the reader goes by the first two.
    extensible.resize(40, 0x42);
    // samples is what should be left after decoding, which can be less than the data chunk holds:
    // in the last case six bytes at four to a frame leave one whole frame, and the stored size
    // reaches far past the end.
    struct Case {
        const char* name;
        Bytes file;
        int rate, channels, bits;
        Bytes samples;
    } cases[] = {
        {"16-bit stereo", riff([] { Bytes c; chunk(c, "fmt ", format(1, 2, 44100, 16)); chunk(c, "data", kSamples); return c; }()),
         44100, 2, 16, kSamples},
        {"8-bit mono, odd length, chunks before and between",
         riff([] { Bytes c; chunk(c, "LIST", {1, 2, 3}); chunk(c, "fmt ", format(1, 1, 8000, 8)); chunk(c, "fact", {0, 0, 0, 0});
                   // Three bytes of 8-bit mono are three whole frames, so all stay and the pad
                   // must not be taken for a fourth. The three-byte LIST chunk has a pad too,
                   // which the reader must step over to find the format.
                   chunk(c, "data", {0x80, 0xFF, 0x00}); return c; }()),
         8000, 1, 8, {0x80, 0xFF, 0x00}},
        {"extensible PCM at an odd rate", riff([&] { Bytes c; chunk(c, "fmt ", extensible); chunk(c, "data", kSamples); return c; }()),
         22050, 2, 16, kSamples},
        {"data longer than the file: whole frames kept",
         riff([] { Bytes c; chunk(c, "fmt ", format(1, 2, 11025, 16)); chunk(c, "data", {1, 2, 3, 4, 5, 6}, 0xFFFFFFFF); return c; }()),
         11025, 2, 16, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Sound sound;
        std::string error;
        ASSERT_TRUE(decode(c.file, sound, error)) << c.name << ": " << error;
        EXPECT_EQ(sound.rate, c.rate) << c.name;
        EXPECT_EQ(sound.channels, c.channels) << c.name;
        EXPECT_EQ(sound.bits, c.bits) << c.name;
        EXPECT_EQ(sound.samples, c.samples) << c.name;
        // Written back in the plainest form, it reads the same.
        Sound again;
        ASSERT_TRUE(decode(drawkit::encodeWav(sound), again, error)) << c.name << ": " << error;
        EXPECT_EQ(again.samples, sound.samples) << c.name;
        EXPECT_EQ(again.rate, sound.rate) << c.name;
    }
}

TEST(Wav, RefusesWhatItCannotPlay) {
    // Puts good sound data behind the given format chunk, so that the format alone can be the
    // cause of the refusal.
    const auto with = [](const Bytes& fmt) {
        Bytes c;
        chunk(c, "fmt ", fmt);
        chunk(c, "data", kSamples);
        return riff(c);
    };
    // The reason is compared as a whole, so each file must fail at the check meant for it. The
    // short format is 14 bytes, two less than the plain form; the frame size at odds stores 2
    // where two 16-bit channels need 4.
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    } cases[] = {
        {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}, "not a WAV sound"},
        {"empty", {}, "not a WAV sound"},
        {"floating point", with(format(3, 2, 44100, 32)), "not PCM samples (format 3)"},
        {"24-bit", with(format(1, 2, 44100, 24)), "24-bit samples, not 8 or 16"},
        {"six channels", with(format(1, 6, 44100, 16)), "6 channels, not 1 or 2"},
        {"a rate of 0", with(format(1, 1, 0, 16)), "a rate of 0 frames a second"},
        {"a frame size at odds", with(format(1, 2, 44100, 16, 2)), "a frame size that does not match its samples"},
        {"a short format", with(Bytes(14, 1)), "its format chunk is too short"},
        {"data before format", riff([] { Bytes c; chunk(c, "data", kSamples); chunk(c, "fmt ", format(1, 2, 8000, 16)); return c; }()),
         "no format chunk before its sound data"},
        {"no data", riff([] { Bytes c; chunk(c, "fmt ", format(1, 2, 8000, 16)); return c; }()), "no sound data"},
        {"a second format refused after a good one",
         riff([] { Bytes c; chunk(c, "fmt ", format(1, 2, 8000, 16)); chunk(c, "fmt ", format(1, 1, 8000, 24)); chunk(c, "data", kSamples); return c; }()),
         "24-bit samples, not 8 or 16"},
        {"a chunk past the end", riff([] { Bytes c; chunk(c, "fmt ", format(1, 2, 8000, 16)); chunk(c, "LIST", {1}, 1000); return c; }()),
         "no sound data"},
    };
    for (const Case& c : cases) {
        Sound sound;
        std::string error;
        EXPECT_FALSE(decode(c.file, sound, error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        EXPECT_TRUE(sound.samples.empty()) << c.name;
        // Matters most where a good format chunk came first: its rate, channels and bits must not
        // remain in a sound that was then refused.
        EXPECT_EQ(sound.rate + sound.channels + sound.bits, 0) << c.name << ": nothing of the sound is left";
    }
}

TEST(Wav, AFileCutAnywhereIsReadSafely) {
    Bytes c;
    chunk(c, "fmt ", format(1, 2, 44100, 16));
    chunk(c, "data", kSamples);
    const Bytes whole = riff(c);
    // The whole file is 12 + 24 + 8 + 8 = 52 bytes. Cuts of 0 to 43 bytes lose part of the headers
    // and must be refused; from 44 on the file is readable, even with no samples left.
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        // A copy of its own size, so that a read past it is caught by the sanitizers.
        const Bytes cut(whole.begin(), whole.begin() + long(size));
        Sound sound;
        std::string error;
        const bool ok = decode(cut, sound, error);
        EXPECT_EQ(ok, size >= whole.size() - kSamples.size()) << size;
        if (ok) {
            // Integer division drops the broken frame: a cut at 51 bytes leaves 7 of samples, and
            // 7 / 4 * 4 = 4 are kept.
            EXPECT_EQ(sound.samples.size(), (size - (whole.size() - kSamples.size())) / 4 * 4) << size;
        }
    }
}

namespace {

// The kit runs a plain function with no arguments, so the paths go in and the results come out
// through these globals.
std::vector<bool> played;
std::string soundFile, textFile;

int player() {
    drawkit::createWindow(10, 10);
    // A braced list is evaluated from left to right, so the results, the calls seen by onCall and
    // the messages all come in this order.
    played = {drawkit::playSound(soundFile.c_str()), drawkit::playSound(textFile.c_str()),
              drawkit::playSound("/no/such.wav"), drawkit::playSound(nullptr)};
    return 0;
}

}  // namespace

TEST(Wav, PlaySoundOnTheHeadlessKitReadsTheFileAndShowsTheCall) {
    const std::string dir = ::testing::TempDir();
    soundFile = dir + "/drawkit-sound.wav";
    textFile = dir + "/drawkit-sound.txt";
    Bytes c;
    chunk(c, "fmt ", format(1, 1, 8000, 8));
    chunk(c, "data", {0x80, 0x90});
    const Bytes wav = riff(c);
    FILE* f = std::fopen(soundFile.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(wav.data(), 1, wav.size(), f);
    // Closing writes out what is still buffered, so the player finds the complete file.
    std::fclose(f);
    f = std::fopen(textFile.c_str(), "wb");
    ASSERT_TRUE(f);
    // It starts with the same four letters as a real WAV, so the reader must look further than
    // those to refuse it.
    std::fputs("RIFF is a word, not a sound\n", f);
    std::fclose(f);
    std::vector<std::string> paths;
    hl::Config config;
    config.onCall = [&](const hl::Call& call) {
        // Kept for playSound alone, so that the window's creation cannot add an entry to the list.
        if (call.op == drawkit::Op::playSound) paths.push_back(call.text);
    };
    ::testing::internal::CaptureStderr();
    hl::run(player, config);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A null path counts as success: it is reported as a call with empty text and prints nothing.
    // The two files that cannot be played return false, each with one line on stderr, yet their
    // calls are still shown.
    EXPECT_EQ(played, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(paths, (std::vector<std::string>{soundFile, textFile, "/no/such.wav", ""}));
    EXPECT_EQ(err, "drawkit: cannot play " + textFile + ": not a WAV sound\ndrawkit: cannot play /no/such.wav: no such file\n");
    std::remove(soundFile.c_str());
    std::remove(textFile.c_str());
}
