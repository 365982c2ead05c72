// A field's pixels answered one by one through the pixel pipeline, read row by row: every pixel
// of a rectangle (a map's CSV), or a few pixels anywhere (a profile's samples, a pixel clicked).
// The map's image answers its pixels through the same pipeline, tile by tile (photo_map.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/photo_map.h"

namespace mavo {

struct PixelPoint {
    int x = -1;
    int y = -1;
};

// Answers every pixel of `rect` whole, row by row from the top: `use(x, y, pixel)` for each, then
// `rowDone(y)` after each row, where given. `seriesAlone` as for PhotoMap. Throws ReadError when a
// read fails.
using AnsweredPixelUser = std::function<void(int x, int y, const FieldPixel& pixel)>;
void answerRect(const MapSources& sources, const MapAnswers& answers,
                const MapAnswers* seriesAlone, const PixelRect& rect, const AnsweredPixelUser& use,
                const std::function<void(int y)>& rowDone = nullptr);

// The whole answers of `points` (each within the field), in their order: only the rows they lie
// on are answered. Throws ReadError when a read fails.
std::vector<FieldPixel> answerPoints(const MapSources& sources, const MapAnswers& answers,
                                     const MapAnswers* seriesAlone,
                                     const std::vector<PixelPoint>& points);

}  // namespace mavo
