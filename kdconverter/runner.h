// runner.h - the conversion run: the rows that are not done, converted one
// after another on one worker thread.
//
// States of a run, as the UI thread sees them:
//
//   Idle --startConversion--> Running --stopConversion--> Stopping
//     ^                          |                            |
//     +---- drainProgress meets the end marker or the closed queue
//
// The worker reads only the stop flag, at two checks: before each file and
// after each conversion. A file under way when Stop is pressed finishes and
// its result is sent, so no row is left converting; no further file starts.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "converter/converter.h"
#include "kdconverter/model.h"

namespace kd::app {

/// One file of a run, fixed when the run starts.
struct task {
  int idx = 0;       // row in the file list
  std::string path;  // the row's Path
};

/// A progress message from the worker; the end marker has `index` -1 and
/// `done` set.
struct convMsg {
  int index = -1;
  FileStatus status = StatusWaiting;
  std::string err;  // the engine's text with StatusError
  bool done = false;
};

inline constexpr size_t kProgressCapacity = 8;
using ProgressQueue = base::Channel<convMsg>;

/// The engine's entry, replaceable for tests.
using ConvertFunc =
    std::function<base::Error(std::string_view input, std::string_view output, converter::Options)>;
/// Asks the window for a redraw; callable from any thread.
using InvalidateFunc = std::function<void()>;

/// The input's last element without its extension, plus ".mp4", in
/// `outputDir`, or beside the input when `outputDir` is empty.
std::string outputPath(std::string_view input, std::string_view outputDir);

/// The worker's body. Sends each row's progress into `progress`, calling
/// `invalidate` after every message, and closes the queue on every way out;
/// after a stop it asks for one more redraw, so the closed queue is seen.
/// `listed` holds every row's path: no output is written under one of them
/// (see outputNames).
void worker(ProgressQueue& progress, const std::vector<task>& tasks,
            const std::vector<std::string>& listed, const std::atomic<bool>& stopReq,
            const InvalidateFunc& invalidate, const std::string& outputDir,
            const converter::Options& options, const ConvertFunc& convert);

/// The run state that the UI record owns: `running`, `stopReq` and
/// `progress`, and the worker thread. Used on the UI thread only.
class conversionRun {
 public:
  explicit conversionRun(ConvertFunc convert = converter::Convert);
  /// A run still going is abandoned: its worker holds only shared state.
  ~conversionRun();
  conversionRun(const conversionRun&) = delete;
  conversionRun& operator=(const conversionRun&) = delete;

  bool running() const { return running_; }
  bool stopRequested() const { return stopReq_->load(); }

  /// Starts a run over every row that is not done, resetting those rows to
  /// waiting; does nothing while a run is active or with no rows. Does not
  /// wait for the worker.
  void startConversion(std::vector<FileItem>& files, const std::string& outputDir,
                       converter::Options options, InvalidateFunc invalidate);
  /// Asks the active run to stop at the worker's next check.
  void stopConversion();
  /// Applies the waiting progress messages to the rows without blocking, and
  /// ends the run at the end marker or the closed queue. `failed` hears of
  /// each row that a message marks as an error.
  void drainProgress(std::vector<FileItem>& files,
                     const std::function<void(const FileItem&)>& failed = {});

 private:
  void endRun();

  ConvertFunc convert_;
  bool running_ = false;
  std::shared_ptr<std::atomic<bool>> stopReq_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<ProgressQueue> progress_;  // none outside a run
  std::thread worker_;
};

}  // namespace kd::app
