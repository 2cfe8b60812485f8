// Checks a capture: it exists, has the expected size and is not blank (a single colour), and,
// when asked, that its backdrop has a colour and the subject standing on it a size.
//   png_check FILE [WxH] [bg=R,G,B] [w=MIN-MAX] [h=MIN-MAX]
// The backdrop is the mean colour of the four corners; the subject is the box around every
// pixel that differs from it by more than 0.1 in a channel (colours in 0..1, sizes in pixels).
// A figure with a limb missing, or lost off the frame, changes that box.
// Prints its measures; exit code 0 when every check passes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/image.h"

namespace {

bool range_of(const std::string& v, int& lo, int& hi) {
    const size_t dash = v.find('-');
    if (dash == std::string::npos) return false;
    lo = std::atoi(v.substr(0, dash).c_str());
    hi = std::atoi(v.substr(dash + 1).c_str());
    return lo <= hi;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) { std::printf("usage: png_check FILE [WxH] [bg=R,G,B] [w=MIN-MAX] [h=MIN-MAX]\n"); return 2; }
    auto img = plat::Image::load_file(argv[1]);
    if (!img) { std::printf("PNGCHECK FAIL unreadable %s\n", argv[1]); return 1; }
    int fail = 0;
    const int W = img->width(), H = img->height();
    double sum = 0, sum2 = 0;
    long n = 0;
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4) {
            auto c = img->get_pixel(x, y);
            double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            sum += l; sum2 += l * l; ++n;
        }
    double mean = sum / double(n), var = sum2 / double(n) - mean * mean;
    std::printf("PNGCHECK file=%s mean=%.4f var=%.6f\n", argv[1], mean, var);
    if (var < 1e-5) { std::printf("PNGCHECK FAIL blank\n"); fail = 1; }

    // Backdrop: the four 8 x 8 corner patches.
    glm::vec4 bg(0.0f);
    int nb = 0;
    for (int cy : {0, H - 8})
        for (int cx : {0, W - 8})
            for (int y = std::max(0, cy); y < std::min(H, cy + 8); ++y)
                for (int x = std::max(0, cx); x < std::min(W, cx + 8); ++x, ++nb) bg += img->get_pixel(x, y);
    bg /= float(std::max(1, nb));
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const glm::vec4 c = img->get_pixel(x, y);
            if (std::fabs(c.r - bg.r) > 0.1f || std::fabs(c.g - bg.g) > 0.1f || std::fabs(c.b - bg.b) > 0.1f) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
        }
    const int sw = x1 >= x0 ? x1 - x0 + 1 : 0, sh = y1 >= y0 ? y1 - y0 + 1 : 0;
    std::printf("PNGCHECK backdrop=%.3f,%.3f,%.3f subject x=%d y=%d w=%d h=%d\n", bg.r, bg.g, bg.b, x0, y0, sw, sh);

    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        const std::string key = eq == std::string::npos ? a : a.substr(0, eq), val = eq == std::string::npos ? "" : a.substr(eq + 1);
        int lo = 0, hi = 0;
        if (eq == std::string::npos) {   // WxH
            const std::string got = std::to_string(W) + "x" + std::to_string(H);
            if (a != got) { std::printf("PNGCHECK FAIL size %s want %s\n", got.c_str(), a.c_str()); fail = 1; }
        } else if (key == "bg") {
            float r = 0, g = 0, b = 0;
            if (std::sscanf(val.c_str(), "%f,%f,%f", &r, &g, &b) != 3) { std::printf("PNGCHECK FAIL bad %s\n", a.c_str()); return 2; }
            if (std::fabs(bg.r - r) > 0.04f || std::fabs(bg.g - g) > 0.04f || std::fabs(bg.b - b) > 0.04f) {
                std::printf("PNGCHECK FAIL backdrop %.3f,%.3f,%.3f want %s\n", bg.r, bg.g, bg.b, val.c_str());
                fail = 1;
            }
        } else if ((key == "w" || key == "h") && range_of(val, lo, hi)) {
            const int got = key == "w" ? sw : sh;
            if (got < lo || got > hi) { std::printf("PNGCHECK FAIL subject %s=%d want %s\n", key.c_str(), got, val.c_str()); fail = 1; }
        } else {
            std::printf("PNGCHECK FAIL bad %s\n", a.c_str());
            return 2;
        }
    }
    return fail;
}
