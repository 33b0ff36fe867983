// dialog_thread.cpp - the open-files and folder dialogs on a thread of
// their own, so the window keeps drawing while one is open.
#include <thread>

#include "kdconverter/ui_state.h"

namespace kd::app {

namespace {

// Dropping is off while the dialog is open; the result goes into the
// one-slot queue, which never makes this one send wait.
template <typename Result, typename Show>
void startDialog(const dialogFuncs& dialogs, std::shared_ptr<base::Channel<Result>> queue,
                 windowControl* win, Show show) {
  std::thread([setDropTarget = dialogs.setDropTarget, queue = std::move(queue), win,
               show = std::move(show)] {
    if (setDropTarget) setDropTarget(false);
    Result result = show();
    if (setDropTarget) setDropTarget(true);
    queue->Send(std::move(result));
    if (win) win->Invalidate();
  }).detach();
}

}  // namespace

void UI::doAddFiles() {
  if (dialogActive) return;
  dialogActive = true;
  addResult = std::make_shared<AddResultQueue>(1);
  startDialog(dialogs, addResult, win,
              [open = dialogs.openFiles, title = std::string(tr(lang)[TextSlot::OpenFilesTitle]),
               initial = lastAddedFolder] { return open(title, initial); });
}

void UI::doChooseStorage() {
  if (dialogActive) return;
  dialogActive = true;
  folderResult = std::make_shared<FolderResultQueue>(1);
  startDialog(dialogs, folderResult, win,
              [open = dialogs.openFolder, description = std::string(tr(lang)[TextSlot::SavePath]),
               initial = outputDir] { return open(description, initial); });
}

}  // namespace kd::app
