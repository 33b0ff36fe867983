// convert_bench.cpp - our whole conversion against the ffmpeg command line.
//
// Both run as child processes, so that each one's peak memory is its own;
// this program re-runs itself with --convert for ours. The command line only
// muxes the already demuxed streams, while ours also demuxes the BV file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/kdffmpeg/bench_media.h"
#include "bench/kdffmpeg/child_process.h"
#include "converter/converter.h"

namespace kd::bench {
namespace {

struct BenchRun {
  BenchMedia media;
  std::string outputDir;
  double cliSeconds = 0;  // the command line's last time, for the ratio
};

void Report(benchmark::State& state, const ChildRun& run) {
  state.SetIterationTime(run.seconds);
  state.counters["peak_MiB"] = run.peakMiB;
}

void FfmpegCommandLine(benchmark::State& state, BenchRun& bench) {
  for (auto _ : state) {
    auto run = RunChild({"ffmpeg",
                         "-nostdin",
                         "-loglevel",
                         "error",
                         "-y",
                         "-f",
                         "h264",
                         "-framerate",
                         "25",
                         "-i",
                         bench.media.video,
                         "-f",
                         "alaw",
                         "-ar",
                         "8000",
                         "-ac",
                         "1",
                         "-i",
                         bench.media.audio,
                         "-c:v",
                         "copy",
                         "-c:a",
                         "aac",
                         bench.outputDir + "/cli.mp4"});
    if (!run || run->exitStatus != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    Report(state, *run);
    bench.cliSeconds = run->seconds;
  }
}

void Convert(benchmark::State& state, BenchRun& bench) {
  for (auto _ : state) {
    auto run = RunChild(
        {"/proc/self/exe", "--convert", bench.media.recording, bench.outputDir + "/ours.mp4"});
    if (!run || run->exitStatus != 0) {
      state.SkipWithError("conversion failed");
      return;
    }
    Report(state, *run);
    if (bench.cliSeconds > 0) state.counters["vs_cli"] = run->seconds / bench.cliSeconds;
  }
}

}  // namespace
}  // namespace kd::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) {
    const kd::base::Error err = kd::converter::Convert(argv[2], argv[3], {});
    if (err) std::fprintf(stderr, "%s\n", err.text().c_str());
    return err ? 1 : 0;
  }
  setenv("KDFFMPEG_PATH", KD_FFMPEG_SO, 0);
  auto media = kd::bench::PrepareBenchMedia(KD_BENCH_DATA_DIR);
  if (!media) {
    std::fprintf(stderr, "%s\n", media.error().text().c_str());
    return 1;
  }
  kd::bench::BenchRun bench{*media, std::string(KD_BENCH_DATA_DIR) + "/out"};
  std::filesystem::create_directories(bench.outputDir);
  // The command line first, so that ours can report its time as a share of it.
  benchmark::RegisterBenchmark(
      "BM_FfmpegCommandLine",
      [&bench](benchmark::State& state) { kd::bench::FfmpegCommandLine(state, bench); })
      ->Unit(benchmark::kSecond)
      ->UseManualTime()
      ->Iterations(2);
  benchmark::RegisterBenchmark(
      "BM_Convert", [&bench](benchmark::State& state) { kd::bench::Convert(state, bench); })
      ->Unit(benchmark::kSecond)
      ->UseManualTime()
      ->Iterations(2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
