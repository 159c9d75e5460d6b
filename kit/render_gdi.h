// The renderer the installer uses (GDI+ drawing into 32-bit DIBs) and its image decoder.
#ifndef NIVORA_KIT_RENDER_GDI_H
#define NIVORA_KIT_RENDER_GDI_H

#include <memory>

#include "kit/render.h"

namespace SOUI {

class GdiplusSession;

class SRenderFactory_GDI : public TObjRefImpl<IRenderFactory> {
 public:
  SRenderFactory_GDI();
  ~SRenderFactory_GDI() override;
  IImgDecoderFactory* GetImgDecoderFactory() override;
  void SetImgDecoderFactory(IImgDecoderFactory* factory) override;
  bool CreateBitmap(IBitmap** out) override;
  bool CreateRenderTarget(IRenderTarget** out, int width, int height) override;

 private:
  std::unique_ptr<GdiplusSession> session_;
  SAutoRefPtr<IImgDecoderFactory> decoder_;
};

// Decodes with GDI+ (PNG with alpha, BMP, JPEG, GIF).
class SImgDecoderFactory_GDIP : public TObjRefImpl<IImgDecoderFactory> {
 public:
  SImgDecoderFactory_GDIP();
  ~SImgDecoderFactory_GDIP() override;
  LPCWSTR GetDescription() const override { return L"imgdecoder-gdip"; }
  bool Decode(const void* data, size_t size, int& width, int& height, std::vector<uint32_t>& pixels) override;

 private:
  std::unique_ptr<GdiplusSession> session_;
};

// The decoder factory of a decoder name: "imgdecoder-gdip" gives SImgDecoderFactory_GDIP. The
// kit has no WIC, stb or libpng decoder: those and unknown names give false and no factory.
bool CreateImgDecoderFactory(LPCWSTR name, IImgDecoderFactory** out);

}  // namespace SOUI

#endif
