// d3d11_presenter_posix.cpp - Direct3D 11 exists only on Windows.
#include "ui/presenter.h"

namespace kd::ui {

base::Result<std::unique_ptr<Presenter>> NewD3D11Presenter(ID3D11Device*) {
  return base::Error::Fail("d3d11: not available on this system");
}

}  // namespace kd::ui
