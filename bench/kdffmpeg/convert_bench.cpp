// convert_bench.cpp - our whole conversion against the ffmpeg command line
// and against the two floors: the command line copying the video alone, and
// a plain copy of the recording to the same disk.
//
// Every contestant runs as a child process, so that its time, CPU, peak
// memory and context switches are its own; this program re-runs itself with
// --convert for the whole conversion and with --library for the library on
// its own. The command line muxes the raw streams that the recordings were
// made of, with the AAC settings the library uses. Ratios are medians of
// each round's own ratios (see alternating_runs.h); "load" is the machine's
// one-minute load average as the rounds began.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>

#include "bench/kdffmpeg/alternating_runs.h"
#include "bench/kdffmpeg/bench_media.h"
#include "bench/kdffmpeg/child_process.h"
#include "converter/converter.h"
#include "kdffmpeg/kdffmpeg.h"

namespace kd::bench {
namespace {

constexpr int kRounds = 5;
constexpr int kGrowthRounds = 3;

struct Setup {
  BenchMedia media;
  std::string outputDir;

  std::string Out(const std::string& name) const { return outputDir + "/" + name; }

  Contestant Ours(const std::string& recording) const {
    return {
        "conversion", {"/proc/self/exe", "--convert", recording, Out("ours.mp4")}, Out("ours.mp4")};
  }
  Contestant MatchedCommandLine() const {
    return {"ffmpeg",
            {"ffmpeg", "-nostdin",   "-loglevel", "error",     "-f",   "h264",        "-framerate",
             "25",     "-i",         media.video, "-f",        "alaw", "-ar",         "8000",
             "-ac",    "1",          "-i",        media.audio, "-c:v", "copy",        "-c:a",
             "aac",    "-aac_coder", "fast",      "-b:a",      "32k",  Out("cli.mp4")},
            Out("cli.mp4")};
  }
  Contestant VideoCopy() const {
    return {"ffmpeg video copy",
            {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "h264", "-framerate", "25", "-i",
             media.video, "-c:v", "copy", "-an", Out("video-copy.mp4")},
            Out("video-copy.mp4")};
  }
  Contestant PlainCopy(const std::string& recording) const {
    return {"cp", {"cp", recording, Out("copy")}, Out("copy")};
  }
};

// Runs the rounds, one per iteration, and hands the results to `report`.
void RunRounds(benchmark::State& state, AlternatingRuns& runs,
               const std::function<void(const AlternatingRuns&)>& report) {
  for (auto _ : state) {
    if (auto err = runs.RunRound()) {
      state.SkipWithError(err.text().c_str());
      return;
    }
    state.SetIterationTime(runs.Last(0).seconds);
  }
  report(runs);
  state.counters["load"] = runs.MedianLoad();
}

struct Peer {
  size_t index;
  const char* name;
};

// Our time, memory and context switches; each peer's time and ours as a
// share of it; the memory and context switches of `closest` beside ours.
void ReportAgainst(benchmark::State& state, const AlternatingRuns& r,
                   std::initializer_list<Peer> peers, const Peer& closest) {
  state.counters["s"] = r.MedianSeconds(0);
  state.counters["peak_MiB"] = r.PeakMiB(0);
  state.counters["ctxsw"] = r.MedianContextSwitches(0);
  for (const Peer& peer : peers) {
    state.counters[std::string(peer.name) + "_s"] = r.MedianSeconds(peer.index);
    state.counters["vs_" + std::string(peer.name)] = r.MedianRatio(0, peer.index);
  }
  state.counters[std::string(closest.name) + "_MiB"] = r.PeakMiB(closest.index);
  state.counters[std::string(closest.name) + "_ctxsw"] = r.MedianContextSwitches(closest.index);
}

// A whole conversion of `recording` against the command line and both floors.
void WholeConversion(benchmark::State& state, const Setup& setup, const std::string& recording) {
  AlternatingRuns runs({setup.Ours(recording), setup.MatchedCommandLine(), setup.VideoCopy(),
                        setup.PlainCopy(recording)});
  RunRounds(state, runs, [&state](const AlternatingRuns& r) {
    const Peer ffmpeg = {1, "ffmpeg"};
    ReportAgainst(state, r, {ffmpeg, {2, "vcopy"}, {3, "cp"}}, ffmpeg);
  });
}

// The library alone copying the raw video, against the command line's copy.
void LibraryVideoCopy(benchmark::State& state, const Setup& setup) {
  const std::string out = setup.Out("library.mp4");
  AlternatingRuns runs({{"library", {"/proc/self/exe", "--library", setup.media.video, out}, out},
                        setup.VideoCopy()});
  RunRounds(state, runs, [&state](const AlternatingRuns& r) {
    const Peer copy = {1, "vcopy"};
    ReportAgainst(state, r, {copy}, copy);
    state.counters["cpu_vs_vcopy"] = r.MedianCpuRatio(0, 1);
  });
}

// Peak memory of the whole conversion at two lengths, and its growth, from
// the medians: one run's peak strays by a MiB or two.
void PeakGrowth(benchmark::State& state, const Setup& setup) {
  AlternatingRuns runs({setup.Ours(setup.media.bvShort), setup.Ours(setup.media.bv)});
  RunRounds(state, runs, [&state](const AlternatingRuns& r) {
    const double hours = (kMinutes - kShortMinutes) / 60.0;
    state.counters["short_MiB"] = r.MedianPeakMiB(0);
    state.counters["peak_MiB"] = r.MedianPeakMiB(1);
    state.counters["MiB_per_hour"] = (r.MedianPeakMiB(1) - r.MedianPeakMiB(0)) / hours;
  });
}

// Peak memory of the one minute alone and with a tail of zero frames after
// it: the tail should cost nothing.
void ZeroTailPeak(benchmark::State& state, const Setup& setup) {
  AlternatingRuns runs({setup.Ours(setup.media.bvMinute), setup.Ours(setup.media.bvZeroTail)});
  RunRounds(state, runs, [&state](const AlternatingRuns& r) {
    state.counters["minute_MiB"] = r.MedianPeakMiB(0);
    state.counters["zero_tail_MiB"] = r.MedianPeakMiB(1);
    state.counters["minute_s"] = r.MedianSeconds(0);
    state.counters["zero_tail_s"] = r.MedianSeconds(1);
  });
}

int ConvertChild(const char* input, const char* output) {
  const base::Error err = converter::Convert(input, output, {});
  if (err) std::fprintf(stderr, "%s\n", err.text().c_str());
  return err ? 1 : 0;
}

int LibraryChild(const char* video, const char* output) {
  void* library = dlopen(std::getenv("KDFFMPEG_PATH"), RTLD_NOW);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto* convert =
      reinterpret_cast<decltype(&kd_ffmpeg_raw_to_mp4)>(dlsym(library, "kd_ffmpeg_raw_to_mp4"));
  auto* lastError =
      reinterpret_cast<decltype(&kd_ffmpeg_last_error)>(dlsym(library, "kd_ffmpeg_last_error"));
  if (convert == nullptr || lastError == nullptr) return 1;
  if (convert(video, 264, 25.0, nullptr, -1, 8000, 1, 0, nullptr, output) < 0) {
    std::fprintf(stderr, "%s\n", lastError());
    return 1;
  }
  return 0;
}

int PrepareMediaChild() {
  auto media = PrepareBenchMedia(KD_BENCH_DATA_DIR);
  if (!media) std::fprintf(stderr, "%s\n", media.error().text().c_str());
  return media ? 0 : 1;
}

void Register(const char* name, std::function<void(benchmark::State&)> run, int rounds) {
  benchmark::RegisterBenchmark(name, [run = std::move(run)](benchmark::State& s) { run(s); })
      ->Unit(benchmark::kSecond)
      ->UseManualTime()
      ->Iterations(rounds);
}

}  // namespace
}  // namespace kd::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) {
    return kd::bench::ConvertChild(argv[2], argv[3]);
  }
  setenv("KDFFMPEG_PATH", KD_FFMPEG_SO, 0);
  if (argc == 4 && std::strcmp(argv[1], "--library") == 0) {
    return kd::bench::LibraryChild(argv[2], argv[3]);
  }
  if (argc == 2 && std::strcmp(argv[1], "--prepare-media") == 0) {
    return kd::bench::PrepareMediaChild();
  }
  // The media are made in a child: a parent that grew while making them
  // would lend its peak memory to every child it starts.
  auto made = kd::bench::RunChild({"/proc/self/exe", "--prepare-media"});
  if (!made || made->exitStatus != 0) return 1;
  auto media = kd::bench::PrepareBenchMedia(KD_BENCH_DATA_DIR);
  if (!media) {
    std::fprintf(stderr, "%s\n", media.error().text().c_str());
    return 1;
  }
  static const kd::bench::Setup setup{*media, std::string(KD_BENCH_DATA_DIR) + "/out"};
  std::filesystem::create_directories(setup.outputDir);
  using kd::bench::Register;
  using kd::bench::WholeConversion;
  Register(
      "BM_BV", [](auto& s) { WholeConversion(s, setup, setup.media.bv); }, kd::bench::kRounds);
  Register(
      "BM_XMeye", [](auto& s) { WholeConversion(s, setup, setup.media.xmeye); },
      kd::bench::kRounds);
  Register(
      "BM_TDST", [](auto& s) { WholeConversion(s, setup, setup.media.tdst); }, kd::bench::kRounds);
  Register(
      "BM_LibraryVideoCopy", [](auto& s) { kd::bench::LibraryVideoCopy(s, setup); },
      kd::bench::kRounds);
  Register(
      "BM_PeakGrowth", [](auto& s) { kd::bench::PeakGrowth(s, setup); }, kd::bench::kGrowthRounds);
  Register(
      "BM_ZeroTailPeak", [](auto& s) { kd::bench::ZeroTailPeak(s, setup); },
      kd::bench::kGrowthRounds);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
