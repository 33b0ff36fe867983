// d3d11_presenter_windows.cpp - copies the frame onto the back buffer.
#include <d3d11.h>

#include <algorithm>
#include <cstdio>

#include "base/com_ref.h"
#include "ui/presenter.h"
#include "ui/renderer.h"

namespace kd::ui {

namespace {

using base::ComRef;

std::string HResultText(const char* call, HRESULT hr) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%s: 0x%08lx", call, static_cast<unsigned long>(hr));
  return buf;
}

bool IsDeviceLoss(HRESULT hr) {
  return hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET ||
         hr == HRESULT(0x88760870);  // D3DDDIERR_DEVICEREMOVED
}

class D3D11Presenter : public Presenter {
 public:
  explicit D3D11Presenter(ID3D11Device* device) : device_(device) {
    device_->AddRef();
    device_->GetImmediateContext(context_.Out());
  }
  ~D3D11Presenter() override { Release(); }

  base::Error Present(const Image& frame, const RenderTarget& target) override {
    const auto* t = std::get_if<Direct3D11RenderTarget>(&target);
    if (t == nullptr || t->View == nullptr) {
      return base::Error::Fail("d3d11: not a Direct3D 11 render target");
    }
    if (device_ == nullptr) return base::Error::Fail("d3d11: presenter released");
    ComRef<ID3D11Resource> resource;
    t->View->GetResource(resource.Out());
    ComRef<ID3D11Texture2D> texture;
    HRESULT hr = resource->QueryInterface(__uuidof(ID3D11Texture2D),
                                          reinterpret_cast<void**>(texture.Out()));
    if (FAILED(hr)) return base::Error::Fail(HResultText("QueryInterface", hr));
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    const UINT width = std::min<UINT>(desc.Width, UINT(frame.Width));
    const UINT height = std::min<UINT>(desc.Height, UINT(frame.Height));
    if (width > 0 && height > 0) {
      D3D11_BOX box{0, 0, 0, width, height, 1};
      context_->UpdateSubresource(resource.Get(), 0, &box, frame.Pixels.data(),
                                  UINT(frame.Width) * 4, 0);
    }
    hr = device_->GetDeviceRemovedReason();
    if (IsDeviceLoss(hr)) return DeviceLostError();
    if (FAILED(hr)) return base::Error::Fail(HResultText("GetDeviceRemovedReason", hr));
    return {};
  }

  void Release() override {
    context_.Reset();
    if (device_ != nullptr) device_->Release();
    device_ = nullptr;
  }

 private:
  ID3D11Device* device_ = nullptr;
  ComRef<ID3D11DeviceContext> context_;
};

}  // namespace

base::Result<std::unique_ptr<Presenter>> NewD3D11Presenter(ID3D11Device* device) {
  if (device == nullptr) return base::Error::Fail("d3d11: no device");
  return std::unique_ptr<Presenter>(std::make_unique<D3D11Presenter>(device));
}

}  // namespace kd::ui
