// The tests' photographs: the rows' linear colours, the camera's scaling, the sRGB curve, noise.
#include "e2e/photo_fields.h"

#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "colorimetry/srgb_space.h"

namespace mavo::testing {
namespace {

void startVips() {
    // VIPS_INIT runs once per process, at the first call; the stored result answers every later
    // call, so a failed start makes each of them throw too. The functions that touch libvips call
    // this themselves, so tests need no setup order.
    static const bool started = VIPS_INIT("mavo-tests") == 0;
    if (!started) {
        throw std::runtime_error("cannot start libvips");
    }
}

// Writes interleaved samples of 8 or 16 bits.
template <class Sample>
void writeSamples(const std::string& path, int width, int height, int bands,
                  const std::vector<Sample>& samples, bool cmyk = false) {
    startVips();
    // libvips refers to the caller's buffer here without copying it, so `samples` must stay alive
    // and unchanged until the file is written below.
    VipsImage* image = vips_image_new_from_memory(
        samples.data(), samples.size() * sizeof(Sample), width, height, bands,
        sizeof(Sample) == 1 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT);
    if (image == nullptr) {
        throw std::runtime_error(vips_error_buffer());
    }
    if (sizeof(Sample) == 2 && bands >= 3) {
        image->Type = VIPS_INTERPRETATION_RGB16;
    }
    if (cmyk) {
        image->Type = VIPS_INTERPRETATION_CMYK;
    }
    // The result is kept and the image released before the check, so a failed write does not leak
    // it.
    const int failed = vips_image_write_to_file(image, path.c_str(), nullptr);
    g_object_unref(image);
    if (failed != 0) {
        throw std::runtime_error(vips_error_buffer());
    }
}

// `share(x, y)` photographed by the camera: scaled, encoded, noisy, rounded to its levels.
void writePhoto(const std::string& path, int width, int height, const Camera& camera,
                const std::function<std::array<double, 3>(int, int)>& share) {
    // One draw is taken per sample, row by row and channel by channel, so the same seed and size
    // give the same noise in every run; reordering the loops would change the pictures.
    std::mt19937 random(camera.seed);
    // The noise is added on the encoded 0..1 scale, hence the division by 255 at either bit depth:
    // 3 levels are 0.0118, about 771 counts of a 16-bit file.
    std::normal_distribution<double> noise(0.0, camera.noiseLevels / 255.0);
    const double fullScale = camera.bits == 8 ? 255.0 : 65535.0;
    std::vector<double> encoded(3 * static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::array<double, 3> light = share(x, y);
            for (int c = 0; c < 3; ++c) {
                // Light beyond full scale clips before the curve, as in an overexposed channel:
                // share 1.0 at gain 1.5 and exposure 0.8 gives 1.2, recorded as 1.0. The noise
                // comes after the curve, and the second clamp keeps the later cast to an integer
                // in range.
                const double linear = std::min(1.0, light[c] * camera.gains[c] * camera.exposure);
                encoded[3 * (static_cast<std::size_t>(y) * width + x) + c] =
                    std::clamp(encodeSrgb(linear) + noise(random), 0.0, 1.0) * fullScale;
            }
        }
    }
    if (camera.bits == 8) {
        std::vector<unsigned char> samples(encoded.size());
        std::transform(encoded.begin(), encoded.end(), samples.begin(),
                       [](double v) { return static_cast<unsigned char>(std::lround(v)); });
        writeSamples(path, width, height, 3, samples);
    } else {
        std::vector<unsigned short> samples(encoded.size());
        std::transform(encoded.begin(), encoded.end(), samples.begin(),
                       [](double v) { return static_cast<unsigned short>(std::lround(v)); });
        writeSamples(path, width, height, 3, samples);
    }
}

}  // namespace

Field rampField(int width, int height, double fromNm, double toNm) {
    Field field{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The last column lands exactly on `toNm`: five columns from 0 to 1000 nm hold 0, 250,
            // 500, 750 and 1000. For a width of 1 the divisor stays 1 and the pixel gets `fromNm`.
            field.nm.push_back(fromNm + (toNm - fromNm) * x / std::max(1, width - 1));
        }
    }
    return field;
}

Field discField(int side, double centreNm, double edgeNm) {
    Field field{side, side, {}};
    // The centre is measured between pixel indices: 2 for a side of 5, but 1.5 for a side of 4,
    // where no pixel holds `centreNm` exactly.
    const double centre = (side - 1) / 2.0;
    const double corner = std::hypot(centre, centre);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            field.nm.push_back(centreNm +
                               (edgeNm - centreNm) * std::hypot(x - centre, y - centre) / corner);
        }
    }
    return field;
}

std::array<double, 3> shareAt(const std::vector<ChartRow>& rows, double nm) {
    // The first gap stands for all, so the rows must be evenly spaced and start at 0 nm, with at
    // least two of them. Rows 2.5 nm apart put 551 nm at position 220.4: row 220, with t = 0.4.
    // Retardations outside the chart take its end row.
    const double step = rows[1].retardationNm - rows[0].retardationNm;
    const double position = std::clamp(nm / step, 0.0, static_cast<double>(rows.size() - 1));
    // Stopping at the last row but one keeps `row + 1` valid; at the chart's very end t becomes 1
    // and gives the last row.
    const std::size_t row = std::min(static_cast<std::size_t>(position), rows.size() - 2);
    const double t = position - static_cast<double>(row);
    const Rgb& a = rows[row].rgb;
    const Rgb& b = rows[row + 1].rgb;
    // The rows hold encoded colours, and light mixes linearly, so both are decoded before the
    // interpolation.
    const double from[] = {decodeSrgb(a.r), decodeSrgb(a.g), decodeSrgb(a.b)};
    const double to[] = {decodeSrgb(b.r), decodeSrgb(b.g), decodeSrgb(b.b)};
    return {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
            from[2] + (to[2] - from[2]) * t};
}

void writeFieldPhoto(const std::string& path, const Field& field,
                     const std::vector<ChartRow>& rows, const Camera& camera) {
    writePhoto(path, field.width, field.height, camera,
               [&](int x, int y) { return shareAt(rows, field.at(x, y)); });
}

void writeOpenField(const std::string& path, int width, int height, const Camera& camera) {
    Camera open = camera;
    open.seed = camera.seed + 7919;  // its own noise
    // With the default camera the open field records 0.8 of full scale, about level 231 of 255
    // once encoded, which leaves room for noise above it.
    writePhoto(path, width, height, open,
               [](int, int) { return std::array<double, 3>{1.0, 1.0, 1.0}; });
}

void writeImage(const std::string& path, int width, int height, int bands,
                const std::function<unsigned char(int, int, int)>& sample, bool cmyk) {
    std::vector<unsigned char> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bands; ++b) {
                samples.push_back(sample(x, y, b));
            }
        }
    }
    writeSamples(path, width, height, bands, samples, cmyk);
}

namespace {

// The samples of an image of the given format and bands, read back whole (the tests' images are
// small).
template <class Sample>
std::vector<Sample> readSamples(const std::string& path, VipsBandFormat format, int bands,
                                int& width, int& height) {
    startVips();
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (image == nullptr) {
        throw std::runtime_error(vips_error_buffer());
    }
    // A mismatch is refused, not converted, because the bytes are reinterpreted as `Sample` below.
    if (vips_image_get_format(image) != format || vips_image_get_bands(image) != bands) {
        g_object_unref(image);
        throw std::runtime_error(path + " has another sample format or number of bands");
    }
    width = vips_image_get_width(image);
    height = vips_image_get_height(image);
    size_t size = 0;
    // Pixels are decoded here, not at opening, so a damaged file may fail only now. The returned
    // buffer is the caller's own: it outlives the image and needs g_free, and its size is in
    // bytes.
    void* data = vips_image_write_to_memory(image, &size);
    g_object_unref(image);
    if (data == nullptr) {
        throw std::runtime_error(vips_error_buffer());
    }
    std::vector<Sample> samples(static_cast<const Sample*>(data),
                                static_cast<const Sample*>(data) + size / sizeof(Sample));
    g_free(data);
    return samples;
}

}  // namespace

std::vector<unsigned char> readRgbImage(const std::string& path, int& width, int& height) {
    return readSamples<unsigned char>(path, VIPS_FORMAT_UCHAR, 3, width, height);
}

std::vector<float> readFloatImage(const std::string& path, int& width, int& height) {
    return readSamples<float>(path, VIPS_FORMAT_FLOAT, 1, width, height);
}

std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
    auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    auto chunk = [&](const std::string& typeAndData) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), typeAndData.size()));
        // The length counts the data without the four-letter type, while the checksum covers both:
        // IHDR's 17 bytes declare 13, and IEND declares 0.
        return bigEndian(static_cast<std::uint32_t>(typeAndData.size() - 4)) + typeAndData +
               bigEndian(crc);
    };
    // The explicit lengths keep the zero bytes inside these literals; without them a string would
    // end at its first zero and the chunk would come out short.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR" + bigEndian(width) + bigEndian(height) +
                 std::string("\x08\x02\x00\x00\x00", 5)) +
           chunk("IDAT" + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND");
}

}  // namespace mavo::testing
