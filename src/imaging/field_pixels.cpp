// A field's pixels answered whole, from the rows that hold them.
#include "imaging/field_pixels.h"

#include <algorithm>

#include "imaging/photograph_rows.h"

namespace mavo {

// Answers pixels of a field by feeding rows from readRows through one PixelPipeline. Both
// functions take the calibration from the sources and read the images in the order readOrder
// gives, which levelsAt relies on to find each source's row. answerRect passes every pixel on as
// soon as it is answered and stores none, while answerPoints collects its answers in a vector.
void answerRect(const MapSources& sources, const MapAnswers& answers,
                const MapAnswers* seriesAlone, const PixelRect& rect, const AnsweredPixelUser& use,
                const std::function<void(int y)>& rowDone) {
    const FieldCalibration calibration = calibrationOf(sources);
    PixelPipeline pipeline(calibration, answers, seriesAlone);
    FieldLevels levels;
    readRows(readOrder(sources), rect.x, rect.y, rect.width, rect.height,
             [&](int y, const std::vector<std::vector<unsigned>>& rows) {
                 for (int i = 0; i < rect.width; ++i) {
                     levelsAt(sources, rows, rect.x, rect.x + i, y, levels);
                     use(rect.x + i, y, pipeline.answer(levels, AnswerDetail::whole));
                 }
                 if (rowDone) {
                     rowDone(y);
                 }
             });
}

std::vector<FieldPixel> answerPoints(const MapSources& sources, const MapAnswers& answers,
                                     const MapAnswers* seriesAlone,
                                     const std::vector<PixelPoint>& points) {
    // The bounding box below starts from the first point, so there must be one.
    if (points.empty()) {
        return {};
    }
    int left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (const PixelPoint& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const FieldCalibration calibration = calibrationOf(sources);
    PixelPipeline pipeline(calibration, answers, seriesAlone);
    FieldLevels levels;
    std::vector<FieldPixel> pixels(points.size());
    // Every row of the box around the points is read, including those without a point: two points
    // at opposite corners cost a read of the whole field.
    readRows(readOrder(sources), left, top, right - left + 1, bottom - top + 1,
             [&](int y, const std::vector<std::vector<unsigned>>& rows) {
                 // Each row is checked against all the points, so they may come in any order and
                 // repeat; the index i puts each answer in its point's place.
                 for (std::size_t i = 0; i < points.size(); ++i) {
                     if (points[i].y == y) {
                         // The rows start at the box's left edge, so `left` is passed along to
                         // turn the field's x into a place in the row.
                         levelsAt(sources, rows, left, points[i].x, y, levels);
                         pixels[i] = pipeline.answer(levels, AnswerDetail::whole);
                     }
                 }
             });
    return pixels;
}

}  // namespace mavo
