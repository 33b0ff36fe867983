// filter_library.h - libavfilter, loaded only by the conversions that filter.
//
// Plain G.711 at a rate AAC has needs no filter graph, and loading
// libavfilter with everything it links costs megabytes of memory. So the
// library is not linked but loaded here, by the one encoder that filters,
// and lives as long as that encoder.
#pragma once

#include <memory>

#include "base/error.h"
#include "kdffmpeg/shared_library.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace kd::kdffmpeg {

struct FilterLibrary {
  /// Loads libavfilter of the major version built against; a failure says so.
  static base::Result<std::unique_ptr<FilterLibrary>> Load();

  // Typed as the headers declare them; the names are the exports.
  decltype(&::avfilter_graph_alloc) avfilter_graph_alloc = nullptr;
  decltype(&::avfilter_graph_free) avfilter_graph_free = nullptr;
  decltype(&::avfilter_get_by_name) avfilter_get_by_name = nullptr;
  decltype(&::avfilter_graph_create_filter) avfilter_graph_create_filter = nullptr;
  decltype(&::avfilter_inout_alloc) avfilter_inout_alloc = nullptr;
  decltype(&::avfilter_inout_free) avfilter_inout_free = nullptr;
  decltype(&::avfilter_graph_parse_ptr) avfilter_graph_parse_ptr = nullptr;
  decltype(&::avfilter_graph_config) avfilter_graph_config = nullptr;
  decltype(&::av_buffersrc_add_frame) av_buffersrc_add_frame = nullptr;
  decltype(&::av_buffersink_get_frame) av_buffersink_get_frame = nullptr;
  decltype(&::av_buffersink_set_frame_size) av_buffersink_set_frame_size = nullptr;

  std::unique_ptr<SharedLibrary> library;
};

}  // namespace kd::kdffmpeg
