// presenter.h - hands a finished CPU frame to a GPU render target.
#pragma once

#include <memory>

#include "base/error.h"
#include "ui/geom.h"
#include "ui/image.h"
#include "ui/render_target.h"

struct ID3D11Device;

namespace kd::ui {

class Presenter {
 public:
  virtual ~Presenter() = default;
  /// Makes `target` show `frame`, of which only `damage` changed since the
  /// last call; a changed frame size counts as damage of the whole frame.
  virtual base::Error Present(const Image& frame, ImageRect damage, const RenderTarget& target) = 0;
  virtual void Release() = 0;
};

/// The OpenGL ES presenter; needs a current context.
base::Result<std::unique_ptr<Presenter>> NewGLESPresenter();
/// The Direct3D 11 presenter; fails where Direct3D 11 does not exist.
base::Result<std::unique_ptr<Presenter>> NewD3D11Presenter(ID3D11Device* device);

}  // namespace kd::ui
