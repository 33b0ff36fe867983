// runner.cpp - the conversion worker and the run's start, stop and end.
#include "kdconverter/runner.h"

#include "base/path.h"
#include "kdconverter/clean_path.h"
#include "kdconverter/output_name.h"

namespace kd::app {

// The extension is taken from the last element only: "C:\rec\a.h264" with no folder gives
// "C:\rec\a.mp4". An ".mp4" input yields its own path, which outputNames then avoids.
std::string outputPath(std::string_view input, std::string_view outputDir) {
  std::string_view name = base::BaseName(input);
  name.remove_suffix(base::Extension(name).size());
  const std::string file = std::string(name) + ".mp4";
  if (outputDir.empty()) return joinAndClean(base::DirName(input), file);
  return joinAndClean(outputDir, file);
}

void worker(ProgressQueue& progress, const std::vector<task>& tasks,
            const std::vector<std::string>& listed, const std::atomic<bool>& stopReq,
            const InvalidateFunc& invalidate, const std::string& outputDir,
            const converter::Options& options, const ConvertFunc& convert) {
  // The destructor closes the queue on every return. `stopped` starts true, so a return after a
  // stop asks for one more redraw, as no end marker was sent.
  struct closer {
    ProgressQueue& queue;
    const InvalidateFunc& invalidate;
    bool stopped = true;
    ~closer() {
      queue.Close();
      // Without an end marker only the closed queue ends the run.
      if (stopped) invalidate();
    }
  } closeOnExit{progress, invalidate};

  // Seeded with every row's path, done rows included, though those are not converted.
  outputNames names(listed);
  for (const task& t : tasks) {
    if (stopReq.load()) return;
    progress.Send({.index = t.idx, .status = StatusConverting, .err = {}, .done = false});
    invalidate();
    const base::Error err = convert(t.path, names.next(t.path, outputDir), options);
    // The file's result is sent even after a stop: its row would otherwise
    // read "Converting…" for ever and be converted again.
    if (err) {
      progress.Send({.index = t.idx, .status = StatusError, .err = err.text(), .done = false});
    } else {
      progress.Send({.index = t.idx, .status = StatusDone, .err = {}, .done = false});
    }
    invalidate();
    if (stopReq.load()) return;
  }
  // Normal end: the end marker is sent, and the destructor only closes the queue.
  closeOnExit.stopped = false;
  progress.Send({.index = -1, .status = StatusWaiting, .err = {}, .done = true});
  invalidate();
}

conversionRun::conversionRun(ConvertFunc convert) : convert_(std::move(convert)) {}

// While running, the thread is detached. The worker's lambda holds its own shared queue and stop
// flag and copies of its other arguments.
conversionRun::~conversionRun() {
  if (!worker_.joinable()) return;
  // After the run's end the worker has at most its queue left to close.
  if (running_) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

void conversionRun::startConversion(std::vector<FileItem>& files, const std::string& outputDir,
                                    converter::Options options, InvalidateFunc invalidate) {
  if (running_ || files.empty()) return;
  std::vector<task> tasks;
  std::vector<std::string> listed;
  for (size_t i = 0; i < files.size(); ++i) {
    FileItem& f = files[i];
    listed.push_back(f.Path);
    // Done rows are never converted again, but their paths stay listed above.
    if (f.Status == StatusDone) continue;
    f.Status = StatusWaiting;
    f.ErrMsg.clear();
    tasks.push_back({static_cast<int>(i), f.Path});
  }
  // The previous worker has ended its run; let its thread finish.
  if (worker_.joinable()) worker_.join();
  running_ = true;
  stopReq_->store(false);
  // A fresh queue per run; endRun dropped the previous one.
  progress_ = std::make_shared<ProgressQueue>(kProgressCapacity);
  worker_ = std::thread([progress = progress_, stop = stopReq_, tasks = std::move(tasks),
                         listed = std::move(listed), invalidate = std::move(invalidate), outputDir,
                         options, convert = convert_] {
    worker(*progress, tasks, listed, *stop, invalidate, outputDir, options, convert);
  });
}

// Only sets the flag; the worker sees it at its next check.
void conversionRun::stopConversion() { stopReq_->store(true); }

void conversionRun::drainProgress(std::vector<FileItem>& files,
                                  const std::function<void(const FileItem&)>& failed) {
  if (!progress_) return;
  for (;;) {
    ProgressQueue::RecvCase c(*progress_);
    // A non-zero result means no message is ready, so the call never blocks.
    if (base::TrySelect({&c}) != 0) return;  // nothing waiting
    std::optional<convMsg> msg = c.Take();
    // An empty Take means the queue was closed, the way a stopped worker ends the run.
    if (!msg || msg->done) {
      endRun();
      return;
    }
    // Messages whose index is outside the current rows are ignored.
    if (msg->index >= 0 && static_cast<size_t>(msg->index) < files.size()) {
      FileItem& row = files[msg->index];
      row.Status = msg->status;
      row.ErrMsg = std::move(msg->err);
      if (row.Status == StatusError && failed) failed(row);
    }
  }
}

// The stop flag is cleared too, so stopRequested reads false once the run is over.
void conversionRun::endRun() {
  progress_.reset();
  running_ = false;
  stopReq_->store(false);
}

}  // namespace kd::app
