// d3d11_presenter_windows.cpp - copies the frame onto the back buffer.
#include <d3d11.h>

#include <algorithm>

#include "base/com_ref.h"
#include "ui/d3d11_result_windows.h"
#include "ui/presenter.h"
#include "ui/renderer.h"

namespace kd::ui {

namespace {

using base::ComRef;

// The back buffer's content is discarded at every present, while a frame
// mostly changes in a small part: the frame lives in a texture of its own,
// which takes only the changed rectangle, and is copied whole to the back
// buffer on the GPU.
class D3D11Presenter : public Presenter {
 public:
  // The presenter holds a reference of its own on the caller's device.
  explicit D3D11Presenter(ID3D11Device* device) {
    device->AddRef();
    *device_.Out() = device;
    device_->GetImmediateContext(context_.Out());
  }
  ~D3D11Presenter() override { Release(); }

  base::Error Present(const Image& frame, ImageRect damage, const RenderTarget& target) override {
    const auto* t = std::get_if<Direct3D11RenderTarget>(&target);
    if (t == nullptr || t->View == nullptr) {
      return base::Error::Fail("d3d11: not a Direct3D 11 render target");
    }
    if (!device_) return base::Error::Fail("d3d11: presenter released");
    ComRef<ID3D11Resource> resource;
    t->View->GetResource(resource.Out());
    ComRef<ID3D11Texture2D> backBuffer;
    HRESULT hr = resource->QueryInterface(__uuidof(ID3D11Texture2D),
                                          reinterpret_cast<void**>(backBuffer.Out()));
    if (FAILED(hr)) return CallError("QueryInterface", hr);
    D3D11_TEXTURE2D_DESC desc{};
    backBuffer->GetDesc(&desc);
    if (frame.Width <= 0 || frame.Height <= 0) return {};
    if (base::Error err = Hold(frame, desc.Format, damage)) return err;
    if (!damage.Empty()) {
      D3D11_BOX box{UINT(damage.Min.X), UINT(damage.Min.Y), 0,
                    UINT(damage.Max.X), UINT(damage.Max.Y), 1};
      const uint8_t* first =
          frame.Pixels.data() + (size_t(damage.Min.Y) * frame.Width + damage.Min.X) * 4;
      context_->UpdateSubresource(frame_.Get(), 0, &box, first, UINT(frame.Width) * 4, 0);
    }
    const UINT width = std::min<UINT>(desc.Width, UINT(frame.Width));
    const UINT height = std::min<UINT>(desc.Height, UINT(frame.Height));
    D3D11_BOX all{0, 0, 0, width, height, 1};
    context_->CopySubresourceRegion(backBuffer.Get(), 0, 0, 0, 0, frame_.Get(), 0, &all);
    hr = device_->GetDeviceRemovedReason();
    if (IsDeviceLoss(hr)) return DeviceLostError();
    if (FAILED(hr)) return CallError("GetDeviceRemovedReason", hr);
    return {};
  }

  void Release() override {
    frame_.Reset();
    context_.Reset();
    device_.Reset();
  }

 private:
  // A frame texture of the frame's size and the back buffer's format; a new
  // one takes the whole frame.
  base::Error Hold(const Image& frame, DXGI_FORMAT format, ImageRect& damage) {
    if (frame_.Get() != nullptr && frameWidth_ == frame.Width && frameHeight_ == frame.Height &&
        frameFormat_ == format) {
      return {};
    }
    frame_.Reset();
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = UINT(frame.Width);
    desc.Height = UINT(frame.Height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    D3D11_SUBRESOURCE_DATA data{frame.Pixels.data(), UINT(frame.Width) * 4, 0};
    HRESULT hr = device_->CreateTexture2D(&desc, &data, frame_.Out());
    if (IsDeviceLoss(hr)) return DeviceLostError();
    if (FAILED(hr)) return CallError("CreateTexture2D", hr);
    frameWidth_ = frame.Width;
    frameHeight_ = frame.Height;
    frameFormat_ = format;
    damage = {};  // made with the whole frame
    return {};
  }

  // Declared in the order they are made: destruction releases the device last,
  // as Release does.
  ComRef<ID3D11Device> device_;
  ComRef<ID3D11DeviceContext> context_;
  ComRef<ID3D11Texture2D> frame_;
  int frameWidth_ = 0, frameHeight_ = 0;
  DXGI_FORMAT frameFormat_ = DXGI_FORMAT_UNKNOWN;
};

}  // namespace

base::Result<std::unique_ptr<Presenter>> NewD3D11Presenter(ID3D11Device* device) {
  if (device == nullptr) return base::Error::Fail("d3d11: no device");
  return std::unique_ptr<Presenter>(std::make_unique<D3D11Presenter>(device));
}

}  // namespace kd::ui
