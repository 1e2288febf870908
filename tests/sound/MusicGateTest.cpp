// The gate for music files: which files reach SDL_mixer's music decoders, and that crafted ones
// which crashed, corrupted the heap or hung inside SDL_mixer are reported instead, in a whole
// program that plays them for a while.
#include <gtest/gtest.h>

#include <fstream>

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

// Two Ogg Vorbis identification pages, each starting a logical stream (a chained stream).
Bytes chainedOgg(uint32_t secondChannels, uint32_t secondRate) {
  Bytes b = samplefiles::oggIdentification(2, 44100);
  const Bytes second = samplefiles::oggIdentification(secondChannels, secondRate);
  b[5] = 2;
  b.insert(b.end(), second.begin(), second.end());
  b[b.size() - second.size() + 5] = 2;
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
      {"OggChained", "music.ogg", chainedOgg(1, 22050), true},
      {"OggChainedRateHuge", "music.ogg", chainedOgg(2, 100000000), false},
      {"OggChainedNoChannels", "music", chainedOgg(0, 44100), false},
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

class MusicFileInProgram : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicFileInProgram, PlaysOrIsReportedWithoutHarm) {
  soundtest::ScratchDirectory scratch;
  const std::string path = scratch.file(GetParam().fileName);
  const Bytes& bytes = GetParam().bytes;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  // A hang is ended after 30 s and fails the test like a crash does.
  const ChildResult child = runChild("/usr/bin/timeout", {"-s", "KILL", "30", "/usr/bin/env", "SDL_AUDIODRIVER=dummy",
                                                          SOUND_PROBE, scratch.file("no-sample.wav"), path, "300"});
  EXPECT_EQ(child.status, 0) << child.out << child.err;
  if (GetParam().plays) {
    EXPECT_NE(child.out.find("\nmusic 1\n"), std::string::npos) << child.out;
  } else {
    EXPECT_NE(child.out.find("PLAYMUSIC:\nUnsupported or damaged music file '" + path + "'\nmusic 0\n"),
              std::string::npos)
        << child.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MusicFileInProgram, ::testing::ValuesIn(programCases()), caseName);

}  // namespace
