// How long a copied 3840x2160 screenshot takes from decoded pixels to a
// stored entry: fingerprint, thumbnail, thumbnail PNG and full PNG (the
// history's fast setting). Prints the median and worst wall time of the runs
// per step, and the CPU time the full PNG took over all its threads (steadier
// than wall time on a busy machine).
//
// Side by side, in the same runs: the same thumbnail and full PNG written by
// plain libpng at the same settings (adaptive filters, deflate level 1, one
// thread), so the figures of the two encoders meet the same machine load.
//
// Usage: clip_image_bench [runs]   (default 15)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <png.h>

#include "desk/clip_image.h"
#include "platform/linux/linux_platform.h"
#include "platform/png_codec.h"

using namespace zarvel;
using BenchClock = std::chrono::steady_clock;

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

void append_png_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// The reference: libpng with the settings of the fast encoder.
std::vector<uint8_t> libpng_encode(const RgbaImage& img) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append_png_bytes, nullptr);
  png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (uint32_t y = 0; y < img.height; ++y) {
    png_write_row(png, img.pixels.data() + size_t{y} * img.width * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

double ms(BenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stat {
  std::string name;
  std::vector<double> samples;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const uint32_t W = 3840, H = 2160;
  RgbaImage shot = screenshot(W, H);
  std::unique_ptr<PngCodec> libpng = make_libpng_codec();
  PngCodec& codec = *libpng;

  Stat fp{"fingerprint", {}}, thumb{"thumbnail (area average)", {}}, thumb_png{"thumbnail PNG", {}},
      full_png{"full PNG", {}}, full_png_cpu{"full PNG, CPU of all threads", {}}, total{"total", {}};
  Stat ref_thumb_png{"libpng: thumbnail PNG", {}}, ref_full_png{"libpng: full PNG", {}},
      ref_total{"libpng: total", {}}, ref_full_png_cpu{"libpng: full PNG, CPU", {}};
  size_t full_size = 0, thumb_size = 0, ref_full_size = 0, ref_thumb_size = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = BenchClock::now();
    volatile uint64_t h = image_fingerprint(W, H, shot.pixels);
    (void)h;
    auto t1 = BenchClock::now();
    RgbaImage small = reduce_area_average(shot, thumbnail_size(W, H));
    auto t2 = BenchClock::now();
    auto small_png = encode_rgba_png(codec, small.pixels, small.width, small.height);
    auto t3 = BenchClock::now();
    std::clock_t cpu0 = std::clock();
    auto png = encode_rgba_png(codec, shot.pixels, W, H);
    std::clock_t cpu1 = std::clock();
    auto t4 = BenchClock::now();
    std::vector<uint8_t> ref_small_png = libpng_encode(small);
    auto t5 = BenchClock::now();
    std::clock_t cpu2 = std::clock();
    std::vector<uint8_t> ref_png = libpng_encode(shot);
    std::clock_t cpu3 = std::clock();
    auto t6 = BenchClock::now();
    if (!png || !small_png || ref_png.empty() || ref_small_png.empty()) {
      std::fprintf(stderr, "encoding failed\n");
      return 1;
    }
    full_size = png->size();
    thumb_size = small_png->size();
    ref_full_size = ref_png.size();
    ref_thumb_size = ref_small_png.size();
    fp.samples.push_back(ms(t1 - t0));
    thumb.samples.push_back(ms(t2 - t1));
    thumb_png.samples.push_back(ms(t3 - t2));
    full_png.samples.push_back(ms(t4 - t3));
    full_png_cpu.samples.push_back(1000.0 * double(cpu1 - cpu0) / CLOCKS_PER_SEC);
    total.samples.push_back(ms(t4 - t0));
    ref_thumb_png.samples.push_back(ms(t5 - t4));
    ref_full_png.samples.push_back(ms(t6 - t5));
    ref_total.samples.push_back(ms(t2 - t0) + ms(t6 - t4));
    ref_full_png_cpu.samples.push_back(1000.0 * double(cpu3 - cpu2) / CLOCKS_PER_SEC);
  }
  std::printf("clip image %ux%u, %d runs, %u cores\n", W, H, runs, std::thread::hardware_concurrency());
  std::printf("  this encoder: full PNG %zu bytes, thumbnail PNG %zu bytes\n", full_size, thumb_size);
  std::printf("  libpng:       full PNG %zu bytes, thumbnail PNG %zu bytes\n", ref_full_size, ref_thumb_size);
  for (Stat* s : {&fp, &thumb, &thumb_png, &full_png, &total, &full_png_cpu, &ref_thumb_png, &ref_full_png,
                  &ref_total, &ref_full_png_cpu}) {
    std::sort(s->samples.begin(), s->samples.end());
    std::printf("  %-30s min %8.2f ms   median %8.2f ms   worst %8.2f ms\n", s->name.c_str(), s->samples.front(),
                s->samples[s->samples.size() / 2], s->samples.back());
  }
  const double mine = total.samples[total.samples.size() / 2], ref = ref_total.samples[ref_total.samples.size() / 2];
  std::printf("  total, median: %.2f ms against libpng's %.2f ms (%.2fx as fast)\n", mine, ref, ref / mine);
  // On a machine busy with other work the threads wait for cores; CPU time
  // still compares the work each encoder does.
  const double mine_cpu = full_png_cpu.samples[full_png_cpu.samples.size() / 2],
               ref_cpu = ref_full_png_cpu.samples[ref_full_png_cpu.samples.size() / 2];
  std::printf("  full PNG CPU, median: %.2f ms against libpng's %.2f ms (%.2fx less work)\n", mine_cpu, ref_cpu,
              ref_cpu / mine_cpu);
  std::printf("budget: thumbnail + PNG encode under 60 ms\n");
  return 0;
}
