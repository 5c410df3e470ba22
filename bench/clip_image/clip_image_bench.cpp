// How long a copied 3840x2160 screenshot takes from decoded pixels to a
// stored entry: fingerprint, thumbnail, thumbnail PNG and full PNG (the
// history's fast setting). Prints the median and worst wall time of the runs
// per step, and the CPU time the full PNG took over all its threads (steadier
// than wall time on a busy machine).
//
// Usage: clip_image_bench [runs]   (default 15)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "desk/clip_image.h"
#include "platform/png_codec.h"

using namespace zarvel;
using Clock = std::chrono::steady_clock;

namespace {

// Desktop-like content: flat panels and windows, lines of small "glyphs",
// and one photo-like region of noise (about a tenth of the screen).
RgbaImage screenshot(uint32_t w, uint32_t h) {
  RgbaImage img{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
  uint32_t seed = 12345;
  auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = img.pixels.data() + (size_t{y} * w + x) * 4;
      bool window = x > w / 8 && x < w * 5 / 8 && y > h / 10 && y < h * 8 / 10;
      bool photo = x > w * 11 / 16 && x < w * 15 / 16 && y > h / 5 && y < h / 2;
      bool glyph = window && (y % 24) < 14 && ((x * 7 + y * 3) % 11 < 3 || (x / 5 + y / 3) % 7 == 0);
      uint8_t r = 32, g = 40, b = 56;
      if (window) r = g = b = 245;
      if (glyph) r = g = b = 30;
      if (photo) {
        uint32_t v = rnd();
        r = uint8_t(120 + (x % 64) + (v & 15));
        g = uint8_t(80 + (y % 64) + ((v >> 8) & 15));
        b = uint8_t(60 + ((v >> 16) & 31));
      }
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
  }
  return img;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stat {
  std::string name;
  std::vector<double> samples;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const uint32_t W = 3840, H = 2160;
  RgbaImage shot = screenshot(W, H);
  PngCodec& codec = system_png_codec();

  Stat fp{"fingerprint", {}}, thumb{"thumbnail (area average)", {}}, thumb_png{"thumbnail PNG", {}},
      full_png{"full PNG", {}}, full_png_cpu{"full PNG, CPU of all threads", {}}, total{"total", {}};
  size_t full_size = 0, thumb_size = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    volatile uint64_t h = image_fingerprint(W, H, shot.pixels);
    (void)h;
    auto t1 = Clock::now();
    RgbaImage small = reduce_area_average(shot, thumbnail_size(W, H));
    auto t2 = Clock::now();
    auto small_png = encode_rgba_png(codec, small.pixels, small.width, small.height);
    auto t3 = Clock::now();
    std::clock_t cpu0 = std::clock();
    auto png = encode_rgba_png(codec, shot.pixels, W, H);
    std::clock_t cpu1 = std::clock();
    auto t4 = Clock::now();
    if (!png || !small_png) {
      std::fprintf(stderr, "encoding failed\n");
      return 1;
    }
    full_size = png->size();
    thumb_size = small_png->size();
    fp.samples.push_back(ms(t1 - t0));
    thumb.samples.push_back(ms(t2 - t1));
    thumb_png.samples.push_back(ms(t3 - t2));
    full_png.samples.push_back(ms(t4 - t3));
    full_png_cpu.samples.push_back(1000.0 * double(cpu1 - cpu0) / CLOCKS_PER_SEC);
    total.samples.push_back(ms(t4 - t0));
  }
  std::printf("clip image %ux%u, %d runs; full PNG %zu bytes, thumbnail PNG %zu bytes\n", W, H, runs, full_size,
              thumb_size);
  for (Stat* s : {&fp, &thumb, &thumb_png, &full_png, &total, &full_png_cpu}) {
    std::sort(s->samples.begin(), s->samples.end());
    std::printf("  %-26s median %8.2f ms   worst %8.2f ms\n", s->name.c_str(), s->samples[s->samples.size() / 2],
                s->samples.back());
  }
  std::printf("budget: thumbnail + PNG encode under 60 ms\n");
  return 0;
}
