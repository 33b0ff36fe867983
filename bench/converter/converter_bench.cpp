// converter_bench.cpp - demultiplexing throughput (MB/s) and peak memory of
// bvConvert and parseXM on recordings of about 1 GB.
//
// The recordings are generated once into the build folder and read from the
// page cache; temporary files go to the same disk. Each run happens in a
// child process, so its peak resident size (ru_maxrss) is its own. The
// conversion library is a stand-in that returns at once.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/environment.h"
#include "base/file.h"
#include "base/filesystem.h"
#include "base/path.h"
#include "converter/paths.h"
#include "converter/xmeye_convert.h"
#include "tests/fixtures/recordings.h"

namespace kd::converter {
namespace {

constexpr uint64_t kTargetSize = 1000ull * 1000 * 1000;  // about 1 GB
constexpr size_t kAudioFrame = 320;

// Video frames of 8 to 120 KiB, as from a recorder at a few Mbit/s.
size_t videoFrameSize(uint64_t index) { return 8192 + (index * 7919) % (112 * 1024); }

fixtures::Bytes payloadBytes(size_t size, uint64_t seed) {
  fixtures::Bytes bytes(size);
  uint64_t x = seed * 6364136223846793005ull + 1442695040888963407ull;
  for (size_t i = 0; i < size; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    bytes[i] = static_cast<uint8_t>(x >> 56);
  }
  return bytes;
}

// Writes a recording of about kTargetSize bytes unless it is already there.
template <typename Frame>
std::string makeRecording(const std::string& name, const fixtures::Bytes& head, Frame frame) {
  const std::string dir = KD_BENCH_DATA_DIR;
  const std::string path = base::JoinPath(dir, name);
  if (struct stat info{}; ::stat(path.c_str(), &info) == 0 && info.st_size > 0) return path;
  if (auto err = base::CreateDirectories(dir)) std::abort();
  const std::string partial = path + ".partial";
  base::Result<base::File> out = base::File::Create(partial, base::CreateMode::kTruncate);
  if (!out) std::abort();
  // A few distinct payloads, reused: generation should not dominate.
  std::vector<fixtures::Bytes> video;
  for (int i = 0; i < 16; ++i) video.push_back(payloadBytes(videoFrameSize(i), i));
  const fixtures::Bytes audio = payloadBytes(kAudioFrame, 99);
  uint64_t written = 0;
  fixtures::Bytes chunk = head;
  for (uint64_t i = 0; written < kTargetSize; ++i) {
    frame(chunk, i, video[i % video.size()], audio);
    if (chunk.size() > (8u << 20)) {
      if (out->Write(chunk)) std::abort();
      written += chunk.size();
      chunk.clear();
    }
  }
  if (out->Write(chunk) || out->Close()) std::abort();
  if (std::rename(partial.c_str(), path.c_str()) != 0) std::abort();
  return path;
}

void append(fixtures::Bytes& out, const fixtures::Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

std::string bvRecording() {
  return makeRecording("bench.bv", fixtures::BVHeader({}),
                       [](fixtures::Bytes& out, uint64_t i, const fixtures::Bytes& video,
                          const fixtures::Bytes& audio) {
                         append(out, fixtures::BVFrame(i % 25 == 0 ? 1 : 2, i * 40, video));
                         append(out, fixtures::BVFrame(0, i * 40, audio));
                       });
}

std::string xmRecording() {
  return makeRecording("bench.xm", {},
                       [](fixtures::Bytes& out, uint64_t i, const fixtures::Bytes& video,
                          const fixtures::Bytes& audio) {
                         const uint32_t second = 1000 + static_cast<uint32_t>(i / 25);
                         if (i % 25 == 0) append(out, fixtures::XMTimeMark(second));
                         append(out, i % 25 == 0 ? fixtures::XMVideoWithTime(second, video)
                                                 : fixtures::XMVideo(video));
                         append(out, fixtures::XMAudio(audio));
                       });
}

// Warms the page cache with the whole recording.
void readThrough(const std::string& path) {
  base::Result<base::File> in = base::File::Open(path);
  std::vector<uint8_t> buffer(1 << 20);
  while (in && in->Read(buffer).value() > 0) {
  }
}

struct ChildRun {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

// Runs `work` in a child process; it reports its own time through a pipe.
template <typename Work>
ChildRun runInChild(Work work) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double report[2] = {seconds, ok ? 1.0 : 0.0};
    (void)!::write(fds[1], report, sizeof report);
    ::_exit(0);
  }
  ::close(fds[1]);
  double report[2] = {0, 0};
  const bool got = ::read(fds[0], report, sizeof report) == sizeof report;
  ::close(fds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  return {report[0], usage.ru_maxrss, got && report[1] == 1.0};
}

void setUp() {
  const std::string temp = base::JoinPath(KD_BENCH_DATA_DIR, "tmp");
  (void)base::CreateDirectories(temp);
  (void)base::SetEnv("TMPDIR", temp);
  (void)base::SetEnv("KDFFMPEG_PATH", KD_BENCH_LIBRARY);
  (void)base::UnsetEnv("KDTEST_RECORD");
}

// Sums over the iterations: throughput over all runs, the highest peak.
struct Totals {
  double bytes = 0;
  double seconds = 0;
  long peakKiB = 0;
};

void record(benchmark::State& state, const std::string& input, const ChildRun& run,
            Totals& totals) {
  if (!run.ok) {
    state.SkipWithError("conversion failed");
    return;
  }
  state.SetIterationTime(run.seconds);
  struct stat info {};
  ::stat(input.c_str(), &info);
  totals.bytes += static_cast<double>(info.st_size);
  totals.seconds += run.seconds;
  totals.peakKiB = std::max(totals.peakKiB, run.peakKiB);
}

void publish(benchmark::State& state, const Totals& totals) {
  if (totals.seconds <= 0) return;
  state.counters["MB/s"] = totals.bytes / 1e6 / totals.seconds;
  state.counters["peak_MiB"] = static_cast<double>(totals.peakKiB) / 1024.0;
}

void BM_BVConvert(benchmark::State& state) {
  setUp();
  const std::string input = bvRecording();
  readThrough(input);
  const std::string output = base::JoinPath(KD_BENCH_DATA_DIR, "out.mp4");
  Totals totals;
  for (auto _ : state) {
    record(state, input, runInChild([&] { return !bvConvert(input, output, "", false); }), totals);
  }
  publish(state, totals);
}

void BM_ParseXM(benchmark::State& state) {
  setUp();
  const std::string input = xmRecording();
  readThrough(input);
  Totals totals;
  for (auto _ : state) {
    record(state, input, runInChild([&] {
             base::Result<XMParseResult> parsed = parseXM(input);
             if (!parsed) return false;
             parsed->folder.remove();
             return true;
           }),
           totals);
  }
  publish(state, totals);
}

BENCHMARK(BM_BVConvert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseXM)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kd::converter

BENCHMARK_MAIN();
