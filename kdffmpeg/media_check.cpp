// media_check.cpp - running ffprobe and ffmpeg and reading what they print.
#include "kdffmpeg/media_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <sstream>

namespace kd::kdffmpeg::testing {
namespace {

// The deleter closes the pipe when Run returns early; on the normal path Run releases the pointer
// and calls pclose itself, so that it can read the exit status.
struct PipeCloser {
  void operator()(std::FILE* pipe) const { pclose(pipe); }
};

// Wraps the text in single quotes for the shell and turns each single quote inside it into '\''
// (close, escaped quote, reopen): it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs the command through the shell and returns everything it printed on standard output. It
// fails when popen fails or the command's status is not zero. Standard error is not captured
// unless the command redirects it.
base::Result<std::string> Run(const std::string& command) {
  std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) return base::Error::Fail("cannot run: " + command);
  std::string out;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
  // After release the unique_ptr no longer owns the pipe, so this pclose is the only one and its
  // status can be checked.
  const int status = pclose(pipe.release());
  if (status != 0) return base::Error::Fail("failed: " + command);
  return out;
}

}  // namespace

base::Result<StreamInfo> ProbeStream(const std::string& path, const std::string& stream) {
  // -count_frames makes ffprobe read the whole stream to count its frames, so probing a long file
  // takes a while.
  auto out = Run("ffprobe -v error -select_streams " + stream +
                 " -count_frames -show_entries stream -of default=nw=1 " + Quote(path));
  if (!out) return out.error();
  StreamInfo info;
  std::istringstream lines(*out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    // The split is at the first '=', so a value that holds '=' stays whole. Lines without '=' are
    // skipped, and a repeated key keeps its first value.
    if (eq != std::string::npos) info.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return info;
}

base::Result<int> CountStreams(const std::string& path, const std::string& kind) {
  // With csv=p=0 each stream prints only its codec_type on a line of its own, such as video or
  // audio.
  auto out = Run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + Quote(path));
  if (!out) return out.error();
  int count = 0;
  std::istringstream lines(*out);
  std::string line;
  while (std::getline(lines, line)) count += line == kind;
  return count;
}

base::Result<std::vector<std::string>> VideoFrameMd5(const std::string& path,
                                                     const std::string& inputFormat) {
  // The trailing space keeps the forced format apart from the -i that follows.
  const std::string format = inputFormat.empty() ? "" : "-f " + inputFormat + " ";
  auto out =
      Run("ffmpeg -nostdin -v error " + format + "-i " + Quote(path) + " -map 0:v:0 -f framemd5 -");
  if (!out) return out.error();
  std::vector<std::string> sums;
  std::istringstream lines(*out);
  std::string line;
  while (std::getline(lines, line)) {
    // The framemd5 header lines begin with '#'.
    if (line.empty() || line[0] == '#') continue;
    // The checksum is the last comma-separated field; one space after the comma is skipped if
    // present.
    const size_t comma = line.find_last_of(',');
    sums.push_back(line.substr(comma + 1 + (line[comma + 1] == ' ')));
  }
  return sums;
}

base::Result<std::string> DecodeWarnings(const std::string& path) {
  // 2>&1 sends ffmpeg's warnings to standard output, where Run collects them; -f null throws the
  // decoded frames away. A decode that exits with an error gives a failure, not text.
  return Run("ffmpeg -nostdin -v warning -i " + Quote(path) + " -map 0:v:0 -f null - 2>&1");
}

base::Result<std::vector<int16_t>> DecodeAudio(const std::string& path,
                                               const std::string& inputOptions) {
  const std::string options = inputOptions.empty() ? "" : inputOptions + " ";
  // The first audio stream is downmixed to one channel and written as raw little-endian 16-bit
  // samples to standard output.
  auto out = Run("ffmpeg -nostdin -v error " + options + "-i " + Quote(path) +
                 " -map 0:a:0 -ac 1 -f s16le -acodec pcm_s16le -");
  if (!out) return out.error();
  // A trailing odd byte is dropped by the integer division.
  std::vector<int16_t> samples(out->size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The bytes are little-endian, low byte first: 0x00 then 0x80 gives 0x8000, which reads as
    // -32768.
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>((*out)[2 * i]) |
                                      (static_cast<uint8_t>((*out)[2 * i + 1]) << 8));
  }
  return samples;
}

base::Result<std::vector<PacketTime>> PacketTimes(const std::string& path,
                                                  const std::string& stream) {
  auto out = Run("ffprobe -v error -select_streams " + stream +
                 " -show_entries packet=pts,duration -of csv=p=0 " + Quote(path));
  if (!out) return out.error();
  std::vector<PacketTime> times;
  std::istringstream lines(*out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    // atoll stops at the comma when it reads pts. A value that is not a number, such as N/A, reads
    // as 0.
    times.push_back({std::atoll(line.c_str()), std::atoll(line.c_str() + comma + 1)});
  }
  return times;
}

base::Result<std::vector<double>> FlashTimes(const std::string& path) {
  // signalstats measures each frame's average luma. metadata=print with file=- writes a pts_time
  // line for each frame, followed by its YAVG line, to standard output.
  auto out = Run("ffmpeg -nostdin -v error -i " + Quote(path) +
                 " -map 0:v:0 -vf signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-"
                 " -f null -");
  if (!out) return out.error();
  constexpr double kWhite = 200;
  std::vector<double> flashes;
  std::istringstream lines(*out);
  std::string line;
  double time = 0;
  bool inFlash = false;
  while (std::getline(lines, line)) {
    if (const size_t at = line.find("pts_time:"); at != std::string::npos) {
      // 9 is the length of "pts_time:"; the time is kept for the YAVG line that follows.
      time = std::atof(line.c_str() + at + 9);
    } else if (const size_t eq = line.find("YAVG="); eq != std::string::npos) {
      // 5 is the length of "YAVG=".
      const bool white = std::atof(line.c_str() + eq + 5) > kWhite;
      // Only the first white frame of a run counts. With YAVG 50, 230, 240, 40, 210 at times 0 to
      // 4, the flashes are at 1 and 4.
      if (white && !inFlash) flashes.push_back(time);
      inFlash = white;
    }
  }
  return flashes;
}

std::vector<double> BeepTimes(const std::vector<int16_t>& samples, int sampleRate, double level) {
  // A level of 0.25 gives a threshold of 8192.
  const int threshold = static_cast<int>(level * 32768);
  // A fifth of the rate is 0.2 s; at 48000 Hz that is 9600 samples.
  const size_t quiet = static_cast<size_t>(sampleRate) / 5;
  std::vector<double> beeps;
  size_t lastLoud = 0;
  bool heard = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) <= threshold) continue;
    // A beep starts at the first loud sample, or after a gap of at least quiet samples since the
    // last loud one. At 48000 Hz, loud samples at 0 to 479 and again at 12000 give a gap of 11521
    // and beeps at 0 s and 0.25 s.
    if (!heard || i - lastLoud >= quiet) beeps.push_back(static_cast<double>(i) / sampleRate);
    heard = true;
    lastLoud = i;
  }
  return beeps;
}

base::Result<std::vector<double>> SoundLateBy(const std::string& path) {
  auto flashes = FlashTimes(path);
  if (!flashes) return flashes.error();
  auto samples = DecodeAudio(path);
  if (!samples) return samples.error();
  auto rate = ProbeStream(path, "a:0");
  if (!rate) return rate.error();
  const std::vector<double> beeps =
      BeepTimes(*samples, std::atoi((*rate)["sample_rate"].c_str()), 0.25);
  // Flashes and beeps are paired by their order, so their counts must match.
  if (beeps.size() != flashes->size()) {
    return base::Error::Fail(std::to_string(flashes->size()) + " flashes but " +
                             std::to_string(beeps.size()) + " beeps in " + path);
  }
  std::vector<double> late;
  for (size_t i = 0; i < beeps.size(); ++i) late.push_back(beeps[i] - (*flashes)[i]);
  return late;
}

double ToneShare(const std::vector<int16_t>& samples, int sampleRate, double frequency) {
  // Goertzel: the power at one frequency against the whole signal's.
  const double w = 2 * std::numbers::pi * frequency / sampleRate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0, total = 0;
  for (int16_t sample : samples) {
    const double x = sample;
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
    total += x * x;
  }
  // Silence or no samples returns 0, so nothing is divided by zero.
  if (total == 0 || samples.empty()) return 0;
  // The squared magnitude at the frequency, taken from the last two states of the recurrence.
  const double tone = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  // A pure tone of N samples gives tone = total * N / 2.
  return tone / (total * static_cast<double>(samples.size()) / 2);
}

}  // namespace kd::kdffmpeg::testing
