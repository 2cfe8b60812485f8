// Checks that a capture exists, has the expected size and is not blank (a single colour).
// Prints one line; exit code 0 when the capture passes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/image.h"

int main(int argc, char** argv) {
    if (argc < 2) { std::printf("usage: png_check FILE [WxH]\n"); return 2; }
    auto img = plat::Image::load_file(argv[1]);
    if (!img) { std::printf("PNGCHECK FAIL unreadable %s\n", argv[1]); return 1; }
    if (argc >= 3) {
        std::string want = argv[2], got = std::to_string(img->width()) + "x" + std::to_string(img->height());
        if (want != got) { std::printf("PNGCHECK FAIL size %s want %s\n", got.c_str(), want.c_str()); return 1; }
    }
    double sum = 0, sum2 = 0;
    long n = 0;
    for (int y = 0; y < img->height(); y += 4)
        for (int x = 0; x < img->width(); x += 4) {
            auto c = img->get_pixel(x, y);
            double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            sum += l; sum2 += l * l; ++n;
        }
    double mean = sum / double(n), var = sum2 / double(n) - mean * mean;
    std::printf("PNGCHECK file=%s mean=%.4f var=%.6f\n", argv[1], mean, var);
    if (var < 1e-5) { std::printf("PNGCHECK FAIL blank\n"); return 1; }
    return 0;
}
