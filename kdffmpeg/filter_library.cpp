// filter_library.cpp - finding libavfilter and the functions the library uses.
#include "kdffmpeg/filter_library.h"

#include <string>

namespace kd::kdffmpeg {
namespace {

// The name carries the major version of the libavfilter headers built against, so the loaded
// exports match the declarations used for the pointers; a major version of 9, say, gives
// avfilter-9.dll on Windows and libavfilter.so.9 elsewhere.
std::string LibraryFileName() {
  const std::string major = std::to_string(LIBAVFILTER_VERSION_MAJOR);
#ifdef _WIN32
  return "avfilter-" + major + ".dll";
#else
  return "libavfilter.so." + major;
#endif
}

// Points `function` at the library's export of the same name.
template <typename Function>
base::Error Resolve(const SharedLibrary& library, const char* name, Function*& function) {
  // On a missing export the message comes from SharedLibrary, and `function` keeps its old value.
  auto address = library.Symbol(name);
  if (!address) return base::Error::Fail("cannot load libavfilter: " + address.error().text());
  function = reinterpret_cast<Function*>(*address);
  return {};
}

}  // namespace

base::Result<std::unique_ptr<FilterLibrary>> FilterLibrary::Load() {
  auto library = SharedLibrary::Load(LibraryFileName());
  if (!library) return base::Error::Fail("cannot load libavfilter: " + library.error().text());
  auto loaded = std::make_unique<FilterLibrary>();
  // The library moves into the result before any lookup, so the pointers and the library they
  // point into have one owner and are freed together.
  loaded->library = std::move(*library);
  const SharedLibrary& from = *loaded->library;
// Stringizing the field name makes the export looked up and the field set always the same name;
// the first failure returns at once and drops the partly filled result.
#define KD_RESOLVE(name) \
  if (auto err = Resolve(from, #name, loaded->name)) return err
  KD_RESOLVE(avfilter_graph_alloc);
  KD_RESOLVE(avfilter_graph_free);
  KD_RESOLVE(avfilter_get_by_name);
  KD_RESOLVE(avfilter_graph_create_filter);
  KD_RESOLVE(avfilter_inout_alloc);
  KD_RESOLVE(avfilter_inout_free);
  KD_RESOLVE(avfilter_graph_parse_ptr);
  KD_RESOLVE(avfilter_graph_config);
  KD_RESOLVE(av_buffersrc_add_frame);
  KD_RESOLVE(av_buffersink_get_frame);
  KD_RESOLVE(av_buffersink_set_frame_size);
#undef KD_RESOLVE
  return loaded;
}

}  // namespace kd::kdffmpeg
