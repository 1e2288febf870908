// The gate for music files: which files reach SDL_mixer's music decoders, and that crafted ones
// which crashed, corrupted the heap or hung inside SDL_mixer are reported instead, in a whole
// program that plays them for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "sound/SampleFileCheck.h"
#include "support/ChildProcess.h"
#include "tests/sound/SampleFileBuilders.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using samplefiles::Bytes;

struct MusicCase {
  const char* name;
  const char* fileName;  // the extension picks the decoder before the first bytes do
  Bytes bytes;
  bool plays;
};

Bytes truncated(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

// A WAVE with everything after its "fmt " chunk cut: no "data" chunk.
Bytes waveWithoutData() {
  Bytes b = samplefiles::waveFile(2, 22050);
  b.resize(36);
  b[4] = 28;
  b[5] = b[6] = b[7] = 0;
  return b;
}

// A WAVE with a chunk of the given tag (16 bytes) before "fmt ".
Bytes waveWithChunkFirst(const char* tag) {
  const Bytes wave = samplefiles::waveFile(1, 8000);
  Bytes b(wave.begin(), wave.begin() + 12);
  samplefiles::tag(b, tag);
  samplefiles::le(b, 16, 4);
  b.insert(b.end(), 16, 0);
  b.insert(b.end(), wave.begin() + 12, wave.end());
  const uint32_t riffSize = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
  return b;
}

Bytes withByte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// An AIFF with an odd-sized chunk (and its pad byte) before "COMM": SDL_mixer's music reader does
// not skip pad bytes, so it reads a different file from the sample reader.
Bytes aiffWithOddChunkFirst() {
  const Bytes form = samplefiles::aiff(1, 8000);
  Bytes b(form.begin(), form.begin() + 12);
  samplefiles::tag(b, "NAME");
  samplefiles::be(b, 3, 4);
  b.insert(b.end(), {'a', 'b', 'c', 0});
  b.insert(b.end(), form.begin() + 12, form.end());
  samplefiles::patchBe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

// Sets the checksum of the Ogg page that starts at at and ends at the end of b.
void sealOggPage(Bytes& b, size_t at) {
  Bytes page(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
  if (page.size() < 27) return;
  for (size_t i = 22; i < 26; ++i) page[i] = 0;
  const uint32_t crc = samplefiles::oggPageChecksum(page);
  for (size_t i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// An Ogg Vorbis identification page, junkBytes bytes of junk, then a second page with a right
// checksum: the identification page of another logical stream (a chained file; flagged as a
// beginning unless told otherwise), or, when audio, a page of the first stream.
Bytes oggWithSecondPage(uint32_t secondChannels, uint32_t secondRate, size_t junkBytes, bool flagged, bool audio) {
  Bytes b = samplefiles::oggIdentification(2, 44100);
  b[5] = 2;
  b.insert(b.end(), junkBytes, 'J');
  const size_t at = b.size();
  Bytes second = samplefiles::oggIdentification(secondChannels, secondRate);
  if (audio) second[27] = 0;  // not an identification packet
  second[5] = flagged && !audio ? 2 : 0;
  second[14] = audio ? 0 : 1;  // the serial number
  b.insert(b.end(), second.begin(), second.end());
  sealOggPage(b, at);
  return b;
}
Bytes chainedOgg(uint32_t secondChannels, uint32_t secondRate, size_t junkBytes = 0, bool flagged = true) {
  return oggWithSecondPage(secondChannels, secondRate, junkBytes, flagged, false);
}
Bytes oggWithAudioPage(size_t junkBytes) { return oggWithSecondPage(2, 44100, junkBytes, false, true); }

// Junk that puts chainedOgg's second page across two of the 64 KB blocks the gate searches in.
size_t junkToTheSearchBlockEdge() { return 64 * 1024 - 2 - samplefiles::oggIdentification(2, 44100).size(); }

// b with text written over it at at (another format's signature over a module).
Bytes overwritten(Bytes b, size_t at, const std::string& text) {
  if (b.size() < at + text.size()) b.resize(at + text.size());
  std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  return b;
}

Bytes withLe16(Bytes b, size_t at, uint32_t value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
  return b;
}

// Headers of the other three module formats passed on, each with its tables (enough for the gate,
// not for playing): Scream Tracker 3 with two orders, FastTracker 2 version 1.04 with four channels
// and one pattern, Impulse Tracker with two orders.
Bytes s3mHeader() {
  Bytes b(96, 0);
  b = overwritten(b, 0, "gate test");
  b[28] = 0x1A;
  b[29] = 16;
  b = withLe16(b, 32, 2);
  b = overwritten(b, 44, "SCRM");
  b.push_back(0);
  b.push_back(255);
  return b;
}
Bytes xmHeader() {
  Bytes b = overwritten({}, 0, "Extended Module: gate test");
  b.resize(37, ' ');
  b.push_back(0x1A);
  b = overwritten(b, 38, "FastTracker v2.00   ");
  samplefiles::le(b, 0x0104, 2);
  samplefiles::le(b, 276, 4);
  for (uint32_t field : {1, 0, 4, 1, 0, 1, 6, 125}) samplefiles::le(b, field, 2);
  b.resize(60 + 276, 0);
  return b;
}
Bytes itHeader() {
  Bytes b = overwritten(Bytes(192, 0), 0, "IMPMgate test");
  b = withLe16(b, 32, 2);
  b.push_back(0);
  b.push_back(255);
  return b;
}

Bytes textFile() {
  const std::string text = "These are the words of a song, not the song itself.\n";
  return Bytes(text.begin(), text.end());
}

Bytes flacHeader(uint32_t channels, uint32_t rate) {
  Bytes b;
  samplefiles::tag(b, "fLaC");
  b.push_back(0x80);  // the last metadata block: STREAMINFO
  samplefiles::be(b, 34, 3);
  samplefiles::be(b, 4096, 2);
  samplefiles::be(b, 4096, 2);
  samplefiles::be(b, 0, 6);
  b.push_back(static_cast<uint8_t>(rate >> 12));
  b.push_back(static_cast<uint8_t>(rate >> 4));
  b.push_back(static_cast<uint8_t>((rate & 0xF) << 4 | ((channels - 1) & 7) << 1));
  b.push_back(0xF0);  // 16 bits per sample
  samplefiles::be(b, 0, 4);
  b.insert(b.end(), 16, 0);
  return b;
}

Bytes id3Tag(uint32_t declared, size_t stored) {
  Bytes b{'I', 'D', '3', 3, 0, 0};
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>((declared >> (7 * i)) & 0x7F));
  b.insert(b.end(), stored, 0);
  return b;
}

// Files the music gate decides on alone (nothing is decoded).
std::vector<MusicCase> gateCases() {
  using namespace samplefiles;
  return {
      {"WaveByItsBytes", "music", waveFile(2, 44100), true},
      {"WaveNamedOgg", "music.ogg", waveFile(2, 44100), false},
      {"WaveListFirst", "music.wav", waveWithChunkFirst("LIST"), true},
      {"TextNamedWave", "music.WAV", textFile(), false},
      {"AiffOddChunkFirst", "music.aiff", aiffWithOddChunkFirst(), false},
      {"Module", "music.mod", modFile(), true},
      {"ModuleOfThreePatterns", "music.mod", modFile(2), true},
      {"ModulePatternsPastTheEnd", "music.mod", truncated(modFile(2), 1084 + 2 * 1024), false},
      {"ModuleOrderOutOfRange", "music.mod", withByte(modFile(), 953, 200), false},
      {"ModuleWithoutSignature", "music.mod", withByte(modFile(), 1080, 'X'), false},
      {"TextAsModule", "music.txt", textFile(), false},
      {"VocAsModule", "music.voc", vocTimeConstant(131), false},
      {"Midi", "music.mid", midiFile(), true},
      {"MidiByItsBytes", "music", midiFile(2, 2), true},
      {"MidiTrackMissing", "music.mid", midiFile(2, 1), false},
      {"MidiTrackPastTheEnd", "music.mid", truncated(midiFile(), 30), false},
      {"MidiNoTimeDivision", "music.mid", midiFile(1, 1, 0), false},
      {"TextNamedMidi", "music.midi", textFile(), false},
      {"Flac", "music.flac", flacHeader(2, 44100), true},
      {"FlacRateHuge", "music.flac", flacHeader(2, 655350), false},
      {"FlacCut", "music", truncated(flacHeader(2, 44100), 30), false},
      {"Mp3Tag", "music.mp3", id3Tag(100, 100), true},
      {"Mp3TagPastTheEnd", "music.mp3", id3Tag(1000, 100), false},
      {"Mp3Frame", "music", Bytes{0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"TextNamedMp3", "music.mp3", textFile(), false},
      {"TooShortToTell", "music", Bytes{'R', 'I', 'F', 'F'}, false},
      // SDL_mixer's module decoder gives a file to the first of its loaders that takes it: 669, AMF,
      // ASY, DSM, FAR, GDM, IT and IMF come before MOD; MED, MTM, OKT before S3M; STM, STX, ULT,
      // UMX and UNI before XM. A file made for one of the others reached that loader.
      {"S3m", "music", s3mHeader(), true},
      {"Xm", "music", xmHeader(), true},
      {"It", "music", itHeader(), true},
      {"ModuleWithGdmHeader", "music", overwritten(overwritten(modFile(), 0, "GDM\xfe"), 71, "GMFS"), false},
      {"ModuleWithDsmHeader", "music", overwritten(overwritten(modFile(), 0, "RIFF"), 8, "DSMF"), false},
      {"ModuleWith669Header", "music", overwritten(modFile(), 0, "if"), false},
      {"ModuleWithExtended669Header", "music", overwritten(modFile(), 0, "JN"), false},
      {"ModuleWithAmfHeader", "music", overwritten(modFile(), 0, "AMF\x0e"), false},
      {"ModuleWithAsylumHeader", "music", overwritten(modFile(), 0, "ASYLUM Music Format V1.0"), false},
      {"ModuleWithFarandoleHeader", "music", overwritten(overwritten(modFile(), 0, "FAR\xfe"), 44, "\r\n\x1a"), false},
      {"ModuleWithImagoHeader", "music", overwritten(modFile(), 60, "IM10"), false},
      {"ModuleWithBrokenItHeader", "music", withLe16(overwritten(modFile(), 0, "IMPM"), 32, 300), false},
      {"ModuleWithS3mSignature", "music", overwritten(modFile(), 44, "SCRM"), true},
      {"ModuleSignedMK", "music", overwritten(modFile(), 1080, "M!K!"), true},
      {"ModuleSignedNT", "music", overwritten(modFile(), 1080, "N.T."), false},
      {"ModuleSignedTdz", "music", overwritten(modFile(), 1080, "TDZ4"), false},
      {"S3mNamedLikeMed", "music", overwritten(s3mHeader(), 0, "MMD0"), false},
      {"S3mNamedLikeMultiTracker", "music", overwritten(s3mHeader(), 0, "MTM\x10"), false},
      {"XmWithS3mSignature", "music", overwritten(xmHeader(), 44, "SCRM"), false},
      {"XmWithScreamTracker2Header", "music", overwritten(xmHeader(), 20, "!Scream!\x1a\x02"), false},
      {"XmOtherVersion", "music", withLe16(xmHeader(), 58, 0x0102), false},
      {"XmTempoTooSlow", "music", withLe16(xmHeader(), 78, 31), false},
      // SDL_mixer's music player switches converters between the streams of a chained file, and
      // crashed on some rates and leaks at every switch: only one stream is taken.
      {"OggChained", "music.ogg", chainedOgg(1, 22050), false},
      {"OggChainedNoChannels", "music", chainedOgg(0, 44100), false},
      // The decoder finds pages wherever they start, also after bytes that belong to none.
      {"OggChainedAfterJunkByte", "music.ogg", chainedOgg(1, 22050, 1), false},
      {"OggChainedRate3AfterJunkByte", "music.ogg", chainedOgg(2, 3, 1), false},
      {"OggChainedRateHugeAfterJunkByte", "music.ogg", chainedOgg(2, 2000000000, 1), false},
      {"OggChainedRate3AcrossTheSearchBlock", "music.ogg", chainedOgg(2, 3, junkToTheSearchBlockEdge()), false},
      {"OggUnflaggedStreamAfterJunkByte", "music.ogg", chainedOgg(2, 22050, 1, false), false},
      {"OggOneStreamAfterJunkByte", "music.ogg", oggWithAudioPage(1), true},
      {"OggOneStreamAcrossTheSearchBlock", "music.ogg", oggWithAudioPage(junkToTheSearchBlockEdge()), true},
      // The decoder skips pages whose checksum is wrong.
      {"OggChainedPageWithWrongChecksum", "music.ogg", withByte(chainedOgg(2, 3, 1), 59 + 22, 0x55), true},
  };
}

std::string caseName(const ::testing::TestParamInfo<MusicCase>& info) { return info.param.name; }

class MusicGate : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicGate, AcceptsWhatItsDecoderCanRead) {
  Bytes bytes = GetParam().bytes;
  SoundFileMemory file(bytes.data(), bytes.size());
  EXPECT_EQ(musicFileAcceptable(musicKindOf(GetParam().fileName, file), file), GetParam().plays);
}

INSTANTIATE_TEST_SUITE_P(Table, MusicGate, ::testing::ValuesIn(gateCases()), caseName);

TEST(MusicGate, PicksTheDecoderByExtensionFirst) {
  Bytes wave = samplefiles::waveFile(1, 8000);
  SoundFileMemory file(wave.data(), wave.size());
  EXPECT_EQ(musicKindOf("dir.ogg/music", file), MusicKind::Wave);
  EXPECT_EQ(musicKindOf("music.Ogg", file), MusicKind::Ogg);
  EXPECT_EQ(musicKindOf("music.kar", file), MusicKind::Midi);
  EXPECT_EQ(musicKindOf("music.mpeg", file), MusicKind::Mp3);
  EXPECT_EQ(musicKindOf("music.xm", file), MusicKind::Wave);
}

// The music player reads the file through a window rather than from memory; a second stream whose
// first page lies across two of the blocks the gate searches is found there as well, and a page of
// the first stream there is passed.
TEST(MusicGate, FindsEveryStreamOfAFileOnDisk) {
  soundtest::ScratchDirectory scratch;
  for (const bool chained : {true, false}) {
    SCOPED_TRACE(chained);
    const std::string path = scratch.file("music.ogg");
    const Bytes bytes =
        chained ? chainedOgg(2, 3, junkToTheSearchBlockEdge()) : oggWithAudioPage(junkToTheSearchBlockEdge());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    SoundFileStream stream(file);
    EXPECT_EQ(musicFileAcceptable(musicKindOf(path.c_str(), stream), stream), !chained);
    std::fclose(file);
  }
}

// Files played as music by a whole program for a third of a second: each crashed the process,
// corrupted its heap or hung it inside SDL_mixer before the gate; now each is reported, or plays.
std::vector<MusicCase> programCases() {
  using namespace samplefiles;
  return {
      {"Wave", "music.wav", waveFile(2, 22050), true},
      {"Aiff", "music.aiff", aiff(2, 22050), true},
      {"Module", "music.mod", modFile(), true},
      {"WaveNoChannels", "music.wav", waveFile(0, 44100), false},
      {"WaveNoChannelsUnnamed", "music", waveFile(0, 44100), false},
      {"WaveRate1", "music.wav", waveFile(2, 1), false},
      {"WaveRateHuge", "music.wav", waveFile(2, 4000000000u), false},
      {"WaveNineChannels", "music.wav", waveFile(9, 44100), false},
      {"WaveWithoutData", "music.wav", waveWithoutData(), false},
      {"WaveDataPastTheEnd", "music.wav", truncated(waveFile(1, 8000), 200), false},
      // The music reader skips only "fact" and "LIST" before "fmt " and frees any other chunk twice.
      {"WaveJunkFirst", "music.wav", waveWithChunkFirst("JUNK"), false},
      {"WaveListFirst", "music.wav", waveWithChunkFirst("LIST"), true},
      {"AiffNoChannels", "music.aiff", aiff(0, 44100), false},
      {"AiffRateHuge", "music.aiff", aiff(1, 100000000), false},
      {"AiffDeclaresMoreFramesThanItHolds", "music.aiff", truncated(aiff(1, 8000), 300), false},
      {"AiffOddChunkFirst", "music.aiff", aiffWithOddChunkFirst(), false},
      {"OggNoChannels", "music.ogg", oggIdentification(0, 44100), false},
      {"OggRateHuge", "music.ogg", oggIdentification(2, 100000000), false},
      {"Text", "music.txt", textFile(), false},
  };
}

// Runs the probe program on the music file at path for a third of a second. A hang is ended after
// 30 s and fails the test like a crash does.
ChildResult playInProgram(const soundtest::ScratchDirectory& scratch, const std::string& path) {
  return runChild("/usr/bin/timeout", {"-s", "KILL", "30", "/usr/bin/env", "SDL_AUDIODRIVER=dummy", SOUND_PROBE,
                                       scratch.file("no-sample.wav"), path, "300"});
}

std::string refusal(const std::string& path) {
  return "PLAYMUSIC:\nUnsupported or damaged music file '" + path + "'\nmusic 0\n";
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class MusicFileInProgram : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicFileInProgram, PlaysOrIsReportedWithoutHarm) {
  soundtest::ScratchDirectory scratch;
  const std::string path = scratch.file(GetParam().fileName);
  writeFile(path, GetParam().bytes);
  const ChildResult child = playInProgram(scratch, path);
  EXPECT_EQ(child.status, 0) << child.out << child.err;
  if (GetParam().plays) {
    EXPECT_NE(child.out.find("\nmusic 1\n"), std::string::npos) << child.out;
  } else {
    EXPECT_NE(child.out.find(refusal(path)), std::string::npos) << child.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MusicFileInProgram, ::testing::ValuesIn(programCases()), caseName);

// A real chained Ogg Vorbis file whose second stream, after one byte of junk, claims a rate SDL's
// converter cannot take: the decoder skips the junk and switched to that stream, and the program
// died in the converter. Chained files are refused, also at a usable rate (SDL_mixer leaks at every
// switch between streams); the stream alone plays.
TEST(MusicFileInProgram, ChainedOggAfterJunkIsReported) {
  if (!soundtest::soxAvailable()) GTEST_SKIP() << "sox is not installed; it writes the Ogg Vorbis test file";
  soundtest::ScratchDirectory scratch;
  const std::string tone = scratch.file("tone.ogg");
  ASSERT_TRUE(soundtest::writeOggTone(tone, 0.1, 2));
  std::ifstream in(tone, std::ios::binary);
  const Bytes stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (const uint32_t rate : {3u, 2000000000u, 22050u}) {
    SCOPED_TRACE(rate);
    const Bytes chained = samplefiles::chainedOggStreams(stream, 1, rate);
    ASSERT_FALSE(chained.empty()) << "sox did not write whole Ogg pages";
    const std::string path = scratch.file("chained-" + std::to_string(rate) + ".ogg");
    writeFile(path, chained);
    const ChildResult child = playInProgram(scratch, path);
    EXPECT_EQ(child.status, 0) << child.out << child.err;
    EXPECT_NE(child.out.find(refusal(path)), std::string::npos) << child.out;
  }
  const ChildResult alone = playInProgram(scratch, tone);
  EXPECT_EQ(alone.status, 0) << alone.out << alone.err;
  EXPECT_NE(alone.out.find("\nmusic 1\n"), std::string::npos) << alone.out;
}

}  // namespace
